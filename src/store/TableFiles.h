#pragma once

#include "store/FieldDef.h"
#include "store/LocalSql.h"

#include <QString>

namespace qv {

class Connection;

// Where a table lives: one SQLite file per table in the data folder, found by
// its base name without regard to letter case ("Termine" finds "Termine.DB").
namespace tablefiles {

QString baseName(const QString& tableName);                      // "Termine.DB" -> "Termine"
QString locate(const QString& folder, const QString& tableName); // existing file, or empty
QString pathForNew(const QString& folder, const QString& tableName);
bool isTableFileName(const QString& fileName); // "*.db" without regard to case
// One key for a file however its path is spelled: the canonical path, or the
// absolute one while the file does not exist.
QString fileKey(const QString& path);

struct Layout {
    QString innerName;
    FieldList fields;
    int rowIdField = -1; // the counter that is the rowid itself, -1 if none
};
// The one SQL table of a table file and its fields, types read back from the
// declarations. Throws EngineError when the file holds no table.
Layout readLayout(Connection& connection, const QString& schema = QStringLiteral("main"));

} // namespace tablefiles

// The catalog of a data folder for the SQL translator.
class FolderCatalog : public SqlCatalog {
public:
    explicit FolderCatalog(QString folder) : m_folder(std::move(folder)) {}
    std::optional<SqlTableInfo> findTable(const QString& typedName) const override;

private:
    QString m_folder;
};

} // namespace qv
