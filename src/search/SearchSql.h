#pragma once

#include <QString>

namespace qv {

// The query text of a search in one field of one table: every row whose
// field equals `searchText`, or, with `partOfText`, contains it anywhere.
// The search text is quoted, so any text (double quotes included) is
// searched as it stands; in a part-of-text search "%" and "_" keep their
// meaning as wildcards. A field name that is not a plain word is written in
// brackets.
QString searchSql(const QString& table, const QString& field, const QString& searchText,
                  bool partOfText);

} // namespace qv
