/*
 * Builds a SELECT over one table. The field name goes in brackets unless it is plain letters,
 * digits and underscores, and the search value goes through quoteSqlValue. The table name is
 * inserted as given.
 */
#include "search/SearchSql.h"

#include "store/LocalSql.h"

#include <algorithm>

namespace qv {

namespace {

bool isPlainWord(const QString& name) {
    // all_of is true for an empty name, so an empty name counts as plain; "Km Stand" becomes "[Km
    // Stand]".
    return std::all_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); });
}

// An empty name stays empty, so the engine reports the missing field.
QString fieldReference(const QString& field) {
    if (isPlainWord(field))
        return field;
    return QLatin1Char('[') + field + QLatin1Char(']');
}

} // namespace

QString searchSql(const QString& table, const QString& field, const QString& searchText,
                  bool partOfText) {
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                  fieldReference(field);
    // With "Golf" and partOfText this yields LIKE on the quoted "%Golf%"; without it, equality
    // with the quoted "Golf".
    if (partOfText)
        sql += QStringLiteral(" LIKE ") +
               quoteSqlValue(QLatin1Char('%') + searchText + QLatin1Char('%'));
    else
        sql += QStringLiteral(" = ") + quoteSqlValue(searchText);
    return sql;
}

} // namespace qv
