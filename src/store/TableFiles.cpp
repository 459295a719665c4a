#include "store/TableFiles.h"

#include "store/Connection.h"
#include "store/EngineError.h"

#include <QDir>
#include <QFileInfo>

namespace qv::tablefiles {

namespace {
bool hasTableSuffix(const QString& name) {
    return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}
} // namespace

// Drops any directory part and a ".db" suffix in any case: "data/Termine.DB" becomes "Termine",
// and chop(3) removes exactly the three suffix characters.
QString baseName(const QString& tableName) {
    QString name = QFileInfo(tableName).fileName();
    if (hasTableSuffix(name))
        name.chop(3);
    return name;
}

bool isTableFileName(const QString& fileName) {
    return hasTableSuffix(fileName);
}

QString fileKey(const QString& path) {
    const QFileInfo info(path);
    // canonicalFilePath resolves links and ".." but is empty for a file that does not exist yet,
    // so the absolute path is the key until the file is created.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString locate(const QString& folder, const QString& tableName) {
    const QString wanted = baseName(tableName);
    // A name that is only a suffix or a folder has no base name, and nothing is searched.
    if (wanted.isEmpty())
        return {};
    QDir dir(folder);
    // The exact name first: the usual case, and no directory listing needed.
    const QString exact =
        hasTableSuffix(tableName) ? QFileInfo(tableName).fileName() : wanted + QLatin1String(".db");
    if (QFileInfo(dir.filePath(exact)).isFile())
        return dir.filePath(exact);
    const QStringList entries = dir.entryList(QDir::Files);
    // The first entry in listing order whose base name matches without regard to case wins.
    for (const QString& entry : entries) {
        if (hasTableSuffix(entry) && baseName(entry).compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString pathForNew(const QString& folder, const QString& tableName) {
    const QString file = QFileInfo(tableName).fileName();
    // Only builds the path and does not check whether the file already exists.
    return QDir(folder).filePath(hasTableSuffix(file) ? file : file + QLatin1String(".db"));
}

Layout readLayout(Connection& connection, const QString& schema) {
    Layout layout;
    {
        // Ordering by rowid picks the table created first; names starting with "sqlite_" are
        // SQLite's own tables.
        Statement st = connection.prepare(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name NOT "
                           "LIKE 'sqlite_%' ORDER BY rowid LIMIT 1")
                .arg(quoteIdentifier(schema)));
        if (!st.step())
            throw EngineError(QStringLiteral("Die Datei „%1“ enthält keine Tabelle.")
                                  .arg(QFileInfo(connection.path()).fileName()));
        layout.innerName = st.value(0).toString();
    }
    Statement info =
        connection.prepare(QStringLiteral("PRAGMA %1.table_info(%2)")
                               .arg(quoteIdentifier(schema), quoteIdentifier(layout.innerName)));
    int primaryKeyColumns = 0;
    int primaryKeyField = -1;
    while (info.step()) {
        // In table_info, column 1 is the name, 2 the declared type, 3 the not-null flag and 5 the
        // key position, which is 0 outside the primary key.
        const bool primaryKey = info.value(5).toInt() > 0;
        const QString declaration = info.value(2).toString();
        if (primaryKey) {
            ++primaryKeyColumns;
            // Only a declaration of exactly "INTEGER" (trimmed, any case) can alias the rowid;
            // with a two-column key primaryKeyColumns becomes 2, and rowIdField stays -1.
            if (declaration.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                primaryKeyField = int(layout.fields.size());
        }
        layout.fields.append(fieldFromDeclaration(info.value(1).toString(), declaration, primaryKey,
                                                  info.value(3).toInt() != 0));
    }
    // Only a single-column INTEGER PRIMARY KEY is the rowid.
    if (primaryKeyColumns == 1)
        layout.rowIdField = primaryKeyField;
    return layout;
}

} // namespace qv::tablefiles

namespace qv {

std::optional<SqlTableInfo> FolderCatalog::findTable(const QString& typedName) const {
    const QString path = tablefiles::locate(m_folder, typedName);
    if (path.isEmpty())
        return std::nullopt;
    // Read-write (a write-protected file still opens, read-only): reading
    // then rolls back a journal that a killed writer left, before the query
    // attaches the file read-only.
    Connection connection(path, Connection::Mode::ReadWrite);
    const tablefiles::Layout layout = tablefiles::readLayout(connection);
    return SqlTableInfo{path, layout.innerName, layout.fields};
}

} // namespace qv
