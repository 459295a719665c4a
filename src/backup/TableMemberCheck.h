#pragma once

#include <QString>

namespace qv {

// Checks a file taken from a backup archive before it may replace a file of
// the program folder. A table of the program must be a readable table file
// whose pages and indexes are sound and whose one table has the fields of
// the program's table of that name; the result table may have any fields.
// Other files (no table of the program) are taken as they are.
// False with a German reason in *error.
bool checkTableMember(const QString& bareName, const QString& path, QString* error);

// True when `bareName` names one of the program's tables.
bool isProgramTable(const QString& bareName);

} // namespace qv
