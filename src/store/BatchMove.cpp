#include "store/BatchMove.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Table.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace qv {

namespace {

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1String(", "));
}

void dropEverything(Connection& connection) {
    QStringList tables;
    {
        Statement st = connection.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite_%'"));
        while (st.step())
            tables.append(st.value(0).toString());
    }
    for (const QString& t : std::as_const(tables))
        connection.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(t)));
}

// Opens the target file, making a fresh one when what is there is no table
// file at all (a foreign or damaged file is replaced by the copy).
std::unique_ptr<Connection> openTarget(const QString& path) {
    auto connection = std::make_unique<Connection>(path, Connection::Mode::Create);
    try {
        connection->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return connection;
    } catch (const EngineError&) {
        connection.reset();
        if (!QFile::remove(path))
            throw EngineError(QStringLiteral("Die Datei „%1“ kann nicht ersetzt werden.")
                                  .arg(QDir::toNativeSeparators(path)));
        return std::make_unique<Connection>(path, Connection::Mode::Create);
    }
}

} // namespace

void BatchMove::copy(DataSet& source, const QString& folder, const QString& targetTable) {
    if (!source.isActive())
        source.open();
    source.checkBrowseMode();
    QString path = tablefiles::locate(folder, targetTable);
    if (path.isEmpty())
        path = tablefiles::pathForNew(folder, targetTable);
    if (Table::isFileOpen(path))
        throw EngineError(QStringLiteral("Die Tabelle „%1“ ist noch geöffnet und kann nicht "
                                         "ersetzt werden.")
                              .arg(QFileInfo(path).fileName()));
    const QString inner = tablefiles::baseName(targetTable);
    const FieldList& fields = source.fields();

    QStringList columns, names;
    for (const FieldDef& f : fields) {
        columns.append(quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f, false));
        names.append(quoteIdentifier(f.name));
    }
    auto connection = openTarget(path);
    Transaction transaction(*connection);
    dropEverything(*connection);
    connection->exec(QStringLiteral("CREATE TABLE %1 (%2)")
                         .arg(quoteIdentifier(inner), columns.join(QLatin1String(", "))));
    Statement insert =
        connection->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoteIdentifier(inner), names.join(QLatin1String(", ")),
                                     placeholders(int(fields.size()))));
    const int rows = source.recordCount();
    for (int r = 0; r < rows; ++r) {
        const Row row = source.storedRow(r);
        for (int c = 0; c < fields.size(); ++c)
            insert.bind(c + 1, row.value(c));
        insert.run();
    }
    transaction.commit();
}

void BatchMove::append(DataSet& source, Table& target) {
    if (!source.isActive())
        source.open();
    if (!target.isActive())
        target.open();
    source.checkBrowseMode();
    target.checkBrowseMode();
    const FieldList& from = source.fields();
    const FieldList& to = target.fields();
    const int n = int(std::min(from.size(), to.size()));

    QStringList names, values;
    QList<int> bound;
    for (int i = 0; i < n; ++i) {
        if (i == target.m_rowIdField)
            continue;
        names.append(quoteIdentifier(to[i].name));
        bound.append(i);
        values.append(QStringLiteral("?"));
    }
    // A counter without a value gets the next number.
    for (int k = 0; k < bound.size(); ++k) {
        const FieldDef& f = to[bound[k]];
        if (f.type == FieldType::AutoInc)
            values[k] = QStringLiteral("COALESCE(?, (SELECT COALESCE(MAX(%1), 0) + 1 FROM %2))")
                            .arg(quoteIdentifier(f.name), quoteIdentifier(target.m_innerName));
    }
    Connection& connection = *target.m_connection;
    {
        Transaction transaction(connection);
        Statement insert = connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(quoteIdentifier(target.m_innerName),
                                                       names.join(QLatin1String(", ")),
                                                       values.join(QLatin1String(", "))));
        const int rows = source.recordCount();
        for (int r = 0; r < rows; ++r) {
            const Row row = source.storedRow(r);
            for (int k = 0; k < bound.size(); ++k) {
                const int i = bound[k];
                const QVariant natural = fieldvalue::natural(from[i], row.value(i));
                insert.bind(k + 1, to[i].type == FieldType::AutoInc
                                       ? row.value(i)
                                       : fieldvalue::toStored(to[i], natural));
            }
            insert.run();
        }
        transaction.commit();
    }
    target.refresh();
}

} // namespace qv
