#pragma once

#include <QList>
#include <QString>

namespace qv {

// The field types of the fleet tables. Each maps to a declared SQLite type
// that keeps the right affinity and lets the type be read back from the file.
enum class FieldType {
    Text,    // text(N): at most `size` characters
    Integer, // 32-bit signed
    Short,   // 16-bit signed
    AutoInc, // assigned by the engine in rising order on insert, never edited
    Number,  // double
    Money,   // double shown as a currency amount
    Date,    // calendar date, stored as ISO "YYYY-MM-DD" text
    Logical, // 0/1
    Memo,    // text of unbounded length
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;          // characters, Text only
    bool required = false; // a value is needed before a record can be saved

    bool isTextual() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumeric() const {
        return type == FieldType::Integer || type == FieldType::Short ||
               type == FieldType::AutoInc || type == FieldType::Number || type == FieldType::Money;
    }
    bool operator==(const FieldDef&) const = default;
};

using FieldList = QList<FieldDef>;

// Declared SQLite column type for a field, e.g. "TEXT(15)", "MONEY DOUBLE".
// `primaryKeyAutoInc` gives the autoincrement field of a fixed table its
// rowid-alias declaration.
QString declaredType(const FieldDef& field, bool primaryKeyAutoInc = false);

// Reads a declared type back. Unknown declarations fall back on SQLite's
// affinity rules (INT -> Integer, CHAR/TEXT/CLOB -> Memo, REAL/FLOA/DOUB ->
// Number, otherwise Number).
FieldDef fieldFromDeclaration(const QString& name, const QString& declaration, bool primaryKey,
                              bool notNull);

QString fieldTypeName(FieldType type);

} // namespace qv
