#include "backup/TableMemberCheck.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Schema.h"
#include "store/TableFiles.h"

#include <QFile>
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

bool isRestorableMember(const QString& bareName) {
    static const QStringList suffixes = {QStringLiteral("db"), QStringLiteral("mb"),
                                         QStringLiteral("px"), QStringLiteral("val")};
    const qsizetype dot = bareName.indexOf(QLatin1Char('.'));
    if (dot <= 0 || bareName.indexOf(QLatin1Char('.'), dot + 1) >= 0)
        return false;
    const QString suffix = bareName.mid(dot + 1).toLower();
    return suffixes.contains(suffix) && schema::find(bareName.left(dot)) != nullptr;
}

bool useRollbackJournal(const QString& path, QString* error) {
    // Bytes 18 and 19 of the header are the write and read format versions:
    // 1 for a rollback journal, 2 for WAL.
    constexpr qint64 kVersionOffset = 18;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error =
            QStringLiteral("die Datei kann nicht geöffnet werden (%1)").arg(file.errorString());
        return false;
    }
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return true;
    if (header[kVersionOffset] != 2 && header[kVersionOffset + 1] != 2)
        return true;
    if (!file.seek(kVersionOffset) || file.write("\x01\x01", 2) != 2 || !file.flush()) {
        *error =
            QStringLiteral("die Datei kann nicht umgestellt werden (%1)").arg(file.errorString());
        return false;
    }
    return true;
}

bool prepareTableMember(const QString& bareName, const QString& path, QString* error) {
    if (!isProgramTable(bareName))
        return true;
    return useRollbackJournal(path, error) && checkTableMember(bareName, path, error);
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
