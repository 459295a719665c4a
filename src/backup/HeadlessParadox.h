#pragma once

#include <QString>

class QTextStream;

namespace qv::paradox {

//   qv-pendrova import-paradox ORDNER QUELLE
// takes the tables of an old installation (a folder or a "daten.pd" archive
// of old table files) over into ORDNER, all of them or none, and prints per
// table what was read, written and refused. Returns the exit code: 0 done,
// 1 nothing changed (the reason on `err`). Refuses to run while the program
// is open, since it replaces the files under its open tables.
int runImportCommand(const QString& programFolder, const QString& source, QTextStream& out,
                     QTextStream& err);

} // namespace qv::paradox
