/*
 * Copies the rows of a data set into table files in one of two ways. copy builds a complete new
 * file beside the target and puts it in place with a single rename, choosing one of three row
 * paths: a query with rows still unfetched runs its translated SQL inside the new file's
 * connection with its tables attached read-only, a query read whole hands its rows to a prepared
 * insert, and any other data set is read row by row through storedRow. append writes into the open
 * target through the target's own connection inside one transaction, matching fields by position.
 * The helpers build placeholder lists, settle a leftover journal and sync file and folder to disk.
 */
#include "store/BatchMove.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/TableFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv {

namespace {

// Gives n question marks joined by ", ": 3 gives "?, ?, ?", 0 gives an empty string.
QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1String(", "));
}

// A journal that a killed writer left beside the old file is rolled back by
// the first read-write read; after that the file can be replaced.
void settleOldFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    try {
        // The connection is closed when the try block ends, so the old file is released again
        // before the rename.
        Connection old(path);
        old.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const EngineError&) {
        // Not a table file at all: the copy replaces it.
    }
}

// Opened read-write only to get a descriptor for fsync; a file that cannot be opened is skipped,
// and the fsync result is not checked.
void syncFile(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
}

// Syncing the folder makes the rename itself durable; a folder that cannot be opened is skipped.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void BatchMove::copy(DataSet& source, const QString& folder, const QString& targetTable) {
    if (!source.isActive())
        source.open();
    source.checkBrowseMode();
    // An existing file of the table is replaced under its own path; only when none is found is the
    // path for a new file used.
    QString path = tablefiles::locate(folder, targetTable);
    if (path.isEmpty())
        path = tablefiles::pathForNew(folder, targetTable);
    if (Table::isFileOpen(path))
        throw EngineError(QStringLiteral("Die Tabelle „%1“ ist noch geöffnet und kann nicht "
                                         "ersetzt werden.")
                              .arg(QFileInfo(path).fileName()));
    Query::releaseFile(path);
    const QString inner = tablefiles::baseName(targetTable);
    const FieldList& fields = source.fields();

    QStringList columns, names;
    for (const FieldDef& f : fields) {
        // Each column gets only its name and declared type, with no constraint, which is why the
        // copy has no index and no required field.
        columns.append(quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f, false));
        names.append(quoteIdentifier(f.name));
    }
    // The copy is built in a new file beside the target and put in its place
    // by one rename: whatever happens, the target is the old table or the
    // whole new one.
    const QFileInfo info(path);
    const QString temporary = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.new").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    // A leftover from an earlier failed run of the same process would make CREATE TABLE fail, so
    // it is removed first.
    QFile::remove(temporary);
    try {
        {
            Connection connection(temporary, Connection::Mode::Create);
            // Nothing to protect until the file is complete; it is synced below.
            connection.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
            connection.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            connection.exec(QStringLiteral("BEGIN"));
            connection.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(quoteIdentifier(inner), columns.join(QLatin1String(", "))));
            Statement insert =
                connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(quoteIdentifier(inner), names.join(QLatin1String(", ")),
                                            placeholders(int(fields.size()))));
            auto* query = qobject_cast<Query*>(&source);
            if (query && query->canFetchMore()) {
                // Rows still to read: the query runs inside SQLite straight into
                // the new table, in the order it gives them.
                insert = Statement();
                const TranslatedSql& translation = query->translation();
                // Each table of the translation is attached read-only under the schema name its
                // SQL refers to.
                for (const AttachedTable& t : translation.attachments)
                    connection.attach(t.table.filePath, t.schema, true);
                query->watchConnection(connection.handle());
                try {
                    connection.exec(QStringLiteral("INSERT INTO main.%1 (%2) %3")
                                        .arg(quoteIdentifier(inner),
                                             names.join(QLatin1String(", ")), translation.sql));
                } catch (const EngineError& e) {
                    // The query rewrites the engine's message, using this connection's handle and
                    // the original text.
                    throw EngineError(query->watchedFailure(connection.handle(), e.message()));
                }
                connection.exec(QStringLiteral("COMMIT"));
                for (const AttachedTable& t : translation.attachments)
                    connection.detach(t.schema);
            } else if (query) {
                // A result read whole: its rows as they are stored.
                query->insertAllRows(insert.handle());
                connection.exec(QStringLiteral("COMMIT"));
            } else {
                // Parameters are 1-based, so field c is bound to c + 1.
                const int rows = source.recordCount();
                for (int r = 0; r < rows; ++r) {
                    const Row row = source.storedRow(r);
                    for (int c = 0; c < fields.size(); ++c)
                        insert.bind(c + 1, row.value(c));
                    insert.run();
                }
                connection.exec(QStringLiteral("COMMIT"));
            }
        }
        // With synchronous=OFF above, this is the only sync of the new content, and it comes
        // before the rename so that the renamed file is always complete.
        syncFile(temporary);
        // The old file is settled before the rename, so that a journal left under the target's
        // name is rolled back against the old file and not against the new one.
        settleOldFile(path);
        if (::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(path).constData()) != 0)
            throw EngineError(QStringLiteral("Die Tabelle „%1“ kann nicht ersetzt werden: %2")
                                  .arg(info.fileName(), QString::fromLocal8Bit(strerror(errno))));
        syncFolder(info.absolutePath());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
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
    // Only positions present on both sides are copied: a source of 5 fields into a target of 7
    // fills the first 5, and the last 2 get their defaults.
    const int n = int(std::min(from.size(), to.size()));

    QStringList names, values;
    QList<int> bound;
    for (int i = 0; i < n; ++i) {
        // The target's row-id position is left out of the INSERT, so the engine assigns it.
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
    Query::releaseFile(target.filePath());
    Connection& connection = *target.m_connection;
    {
        // If anything throws before commit(), the Transaction's destructor rolls back, so either
        // all rows are appended or none.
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
                // Each value goes from the source field's stored form through its natural value
                // into the target field's stored form, so differing field types at the same
                // position are converted. Counters are bound raw, so that a null stays null for
                // the COALESCE.
                const QVariant natural = fieldvalue::natural(from[i], row.value(i));
                insert.bind(k + 1, to[i].type == FieldType::AutoInc
                                       ? row.value(i)
                                       : fieldvalue::toStored(to[i], natural));
            }
            insert.run();
        }
        transaction.commit();
    }
    // The target is refreshed only after the commit succeeds.
    target.refresh();
}

} // namespace qv
