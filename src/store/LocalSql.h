#pragma once

#include "store/FieldDef.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// A table file found in the data folder.
struct SqlTableInfo {
    QString filePath;  // absolute path of the table file
    QString innerName; // name of the SQL table inside the file
    FieldList fields;
};

// What the translator needs to know about the data folder.
class SqlCatalog {
public:
    virtual ~SqlCatalog() = default;
    // Resolves a table name as typed in a query ("Tanken", "Tanken.db",
    // "termine", "Termine.DB") without regard to letter case; nullopt when the
    // folder holds no such table.
    virtual std::optional<SqlTableInfo> findTable(const QString& typedName) const = 0;
};

struct AttachedTable {
    QString schema; // alias under which the file is attached: "t0", "t1", ...
    SqlTableInfo table;
};

// The SQLite text of one statement of the local dialect.
struct TranslatedSql {
    QString sql;                      // tables referenced as <schema>.<innerName>
    QList<AttachedTable> attachments; // the files the statement names, at most 10
    // Sorted pairs (offset in sql, offset in the original text), so an error
    // position that SQLite reports can be shown in the user's own text.
    QList<QPair<int, int>> positionMap;
    int originalLength = 0; // of the user's text: mapped offsets stay within it

    int originalOffset(int translatedOffset) const;
    // The same for a byte offset into the UTF-8 form of `sql`, as
    // sqlite3_error_offset() reports it; -1 stays -1.
    int originalOffsetFromUtf8(int byteOffset) const;
};

// Translates one row-returning statement of the local dialect into SQLite SQL.
// Throws EngineError with a German message that says what is wrong and where.
TranslatedSql translateLocalSql(const QString& text, const SqlCatalog& catalog);

// "Zeile 2, Spalte 14" for an offset into `text`.
QString describePosition(const QString& text, int offset);

// Turns an SQLite error message into the engine's German wording.
QString germanSqliteMessage(const QString& sqliteMessage);

// The German message for an error that SQLite reported on `translated`, with
// the place in the user's `originalText` when SQLite named one
// (`utf8ErrorOffset` from sqlite3_error_offset(), -1 when none).
QString sqliteErrorMessage(const TranslatedSql& translated, const QString& originalText,
                           const QString& sqliteMessage, int utf8ErrorOffset);

// Quotes a value for pasting into a local-dialect text, so that any value,
// double quotes included, is matched literally: "..." with " doubled.
QString quoteSqlValue(const QString& value);

// "DD.MM.YYYY" (day and month may have one digit) -> "YYYY-MM-DD"; nullopt
// for anything that is not a real calendar date.
std::optional<QString> isoFromGermanDate(const QString& text);

} // namespace qv
