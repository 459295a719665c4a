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

// True when a restore may write a file of this bare name: a table of the
// program ("Master.db") or one of its memo, index and validity companions
// ("Master.mb", "Master.px", "Master.val"), in any letter case.
bool isRestorableMember(const QString& bareName);

// A table saved in WAL mode would leave "-wal" and "-shm" files wherever it
// is opened: its header is set back to the rollback journal the program
// uses. Only for a file without a "-wal" file of its own, such as one just
// taken from an archive. Other files are left as they are.
bool useRollbackJournal(const QString& path, QString* error);

// What a restore does with a table taken from an archive before it may
// replace anything: useRollbackJournal, then checkTableMember.
bool prepareTableMember(const QString& bareName, const QString& path, QString* error);

} // namespace qv
