#include "backup/TableMemberCheck.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Schema.h"
#include "store/TableFiles.h"

#include <QStringList>

namespace qv {

namespace {

// The result table is written anew by every search and query, with the
// fields of whatever was asked.
bool fieldsAreFree(const TableDef& def) {
    return def.innerName == QLatin1String("Ergebnis");
}

QString fieldList(const FieldList& fields) {
    QStringList names;
    for (const FieldDef& field : fields)
        names.append(QStringLiteral("%1 (%2)").arg(field.name, fieldTypeName(field.type)));
    return names.join(QStringLiteral(", "));
}

bool sameFields(const FieldList& found, const FieldList& expected) {
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].name != expected[i].name || found[i].type != expected[i].type)
            return false;
    }
    return true;
}

// The structure check that reads every page of every table and index.
// (The full integrity check also looks up every row in every index, which
// costs several times as long on a large table; the archive's checksums
// already vouch for the transport.)
QString structureProblem(Connection& connection) {
    QStringList problems;
    try {
        Statement check = connection.prepare(QStringLiteral("PRAGMA quick_check"));
        while (check.step() && problems.size() < 3)
            problems.append(check.value(0).toString());
    } catch (const EngineError& e) {
        problems.append(e.message());
    }
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return problems.join(QStringLiteral("; "));
}

} // namespace

bool isProgramTable(const QString& bareName) {
    return tablefiles::isTableFileName(bareName) && schema::find(bareName) != nullptr;
}

bool checkTableMember(const QString& bareName, const QString& path, QString* error) {
    if (!isProgramTable(bareName))
        return true;
    const TableDef& def = *schema::find(bareName);
    try {
        Connection connection(path, Connection::Mode::ReadOnly);
        tablefiles::Layout layout = tablefiles::readLayout(connection);
        const QString problem = structureProblem(connection);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("die Tabelle ist beschädigt (%1)").arg(problem);
            return false;
        }
        // An archive of an earlier version gets the fields appended since.
        if (schema::isEarlierLayout(layout.fields, def)) {
            schema::addLaterFields(path, def);
            Connection upgraded(path, Connection::Mode::ReadOnly);
            layout = tablefiles::readLayout(upgraded);
        }
        if (!fieldsAreFree(def) && !sameFields(layout.fields, def.fields)) {
            *error = QStringLiteral("die Tabelle hat nicht die Felder von „%1“ (gefunden: %2)")
                         .arg(def.fileName, fieldList(layout.fields));
            return false;
        }
    } catch (const EngineError& e) {
        *error = QStringLiteral("keine lesbare Tabelle (%1)").arg(e.message());
        return false;
    }
    return true;
}

} // namespace qv
