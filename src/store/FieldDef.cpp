/*
 * Translates between field definitions and the column declarations stored in the database, and
 * names field types for display. declaredType writes a leading keyword (MONEY, DATE, LOGICAL,
 * MEMO, COUNTER) ahead of a base type. fieldFromDeclaration checks those keywords first, so a
 * declared type reads back as the same FieldType. For example, Text of size 30 becomes "TEXT(30)"
 * and reads back as Text of size 30.
 */
#include "store/FieldDef.h"

#include <QRegularExpression>

namespace qv {

QString declaredType(const FieldDef& field, bool primaryKeyAutoInc) {
    switch (field.type) {
    case FieldType::Text:
        // A size of 0 or less falls back to 20 characters.
        return QStringLiteral("TEXT(%1)").arg(field.size > 0 ? field.size : 20);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Short:
        return QStringLiteral("SMALLINT");
    case FieldType::AutoInc:
        // Only the exact name INTEGER makes a rowid alias; other copies keep
        // the values they were given and carry the type in their name.
        return primaryKeyAutoInc ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                 : QStringLiteral("COUNTER INTEGER");
    case FieldType::Number:
        return QStringLiteral("DOUBLE");
    case FieldType::Money:
        return QStringLiteral("MONEY DOUBLE");
    case FieldType::Date:
        return QStringLiteral("DATE TEXT");
    case FieldType::Logical:
        return QStringLiteral("LOGICAL INTEGER");
    case FieldType::Memo:
        return QStringLiteral("MEMO TEXT");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("TEXT");
}

FieldDef fieldFromDeclaration(const QString& name, const QString& declaration, bool primaryKey,
                              bool notNull) {
    FieldDef f;
    f.name = name;
    f.required = notNull;
    // Matching is case-insensitive and ignores surrounding spaces. The branch order matters,
    // because the later contains() tests would also match earlier forms.
    const QString d = declaration.trimmed().toUpper();
    // Only a declaration that begins with a parenthesized length becomes Text with that size.
    // Unsized TEXT or VARCHAR falls through to Memo further down.
    static const QRegularExpression sized(QStringLiteral("^(?:TEXT|VARCHAR|CHAR)\\s*\\((\\d+)\\)"));
    if (auto m = sized.match(d); m.hasMatch()) {
        f.type = FieldType::Text;
        f.size = m.captured(1).toInt();
    } else if (d.startsWith(QLatin1String("MEMO"))) {
        f.type = FieldType::Memo;
    } else if (d.startsWith(QLatin1String("DATE"))) {
        f.type = FieldType::Date;
    } else if (d.startsWith(QLatin1String("LOGICAL")) || d.startsWith(QLatin1String("BOOL"))) {
        f.type = FieldType::Logical;
    } else if (d.startsWith(QLatin1String("MONEY"))) {
        f.type = FieldType::Money;
    } else if (d.startsWith(QLatin1String("COUNTER"))) {
        f.type = FieldType::AutoInc;
    } else if (d == QLatin1String("INTEGER") && primaryKey) {
        f.type = FieldType::AutoInc;
    } else if (d.startsWith(QLatin1String("SMALLINT"))) {
        f.type = FieldType::Short;
    } else if (d.contains(QLatin1String("INT"))) {
        f.type = FieldType::Integer;
    } else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
               d.contains(QLatin1String("CLOB"))) {
        f.type = FieldType::Memo;
    } else {
        // Anything without a recognized keyword, such as DOUBLE or REAL, becomes Number.
        f.type = FieldType::Number;
    }
    // A counter is never marked required, even when declared NOT NULL.
    if (f.type == FieldType::AutoInc)
        f.required = false;
    return f;
}

// Returns the German type name shown to the user, or an empty string for a value outside the
// enumerators.
QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return QStringLiteral("Text");
    case FieldType::Integer:
        return QStringLiteral("Ganzzahl");
    case FieldType::Short:
        return QStringLiteral("Kurze Ganzzahl");
    case FieldType::AutoInc:
        return QStringLiteral("Zähler");
    case FieldType::Number:
        return QStringLiteral("Zahl");
    case FieldType::Money:
        return QStringLiteral("Währung");
    case FieldType::Date:
        return QStringLiteral("Datum");
    case FieldType::Logical:
        return QStringLiteral("Logisch");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    }
    return {};
}

} // namespace qv
