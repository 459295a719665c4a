#pragma once

#include "backup/widgets/BackupCommands.h"

#include <QString>

class QMainWindow;

namespace qv {

// "Alte Tabellen übernehmen …": brings the tables of an old installation (a
// folder of old table files or a "daten.pd" of them) into the program. The
// tables are read first, with a progress bar in the status bar; the summary
// of what was read and refused is shown with the question whether to replace
// the program's tables; only then are the tables closed, replaced all or
// none, and opened again.
class ParadoxTakeOverCommand {
public:
    ParadoxTakeOverCommand(QMainWindow& window, BackupCommands::Tables tables,
                           QString programFolder);

    // Lets the user pick a table file of the old folder or a "daten.pd".
    void choose();
    // Takes `source` over (a folder or an archive); true when it was taken over.
    bool run(const QString& source);

    // The question shown with the summary.
    static QString question(const QString& summary);
    // The confirmation in the status bar.
    static QString doneText(int tables, const QString& source);

private:
    QMainWindow& m_window;
    BackupCommands::Tables m_tables;
    QString m_programFolder;
};

} // namespace qv
