#pragma once

#include <QString>

class QTextStream;

namespace qv::backup {

// The commands for scheduled backups, doing what "Speichern" and "Laden" do
// in the window:
//   qv-pendrova backup ORDNER ZIELORDNER   saves the tables of ORDNER into ZIELORDNER/daten.pd
//   qv-pendrova restore ORDNER QUELLORDNER restores them from QUELLORDNER/daten.pd
// Both return the exit code: 0 done, 1 failed (the reason on `err`).
// A restore refuses to run while the program is open, since it replaces the
// files under its open tables; a save may run beside it.
int runSaveCommand(const QString& programFolder, const QString& backupFolder, QTextStream& out,
                   QTextStream& err);
int runRestoreCommand(const QString& programFolder, const QString& backupFolder, QTextStream& out,
                      QTextStream& err);

} // namespace qv::backup
