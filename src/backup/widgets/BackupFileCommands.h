#pragma once

#include "backup/widgets/BackupCommands.h"

#include <QString>

#include <functional>

class QMainWindow;

namespace qv {

class TQVPath;
class TZipArchiver;

// The backup entries of the menu "Datei" and the offer of the last backup at
// start-up. Owns the window's archiver and folder chooser; the standard and
// the network backup folder stay with the window, which writes them into the
// settings.
class BackupFileCommands {
public:
    struct Folders {
        QString& dataPath; // "Datenpfad": the standard backup folder
        QString& netPath;  // "Netzpfad": the network backup folder
    };
    struct Hooks {
        // Saves every pending change; false when one stays unsaved.
        std::function<bool()> saveEdits;
        // Asks whether to save or drop what is pending; false on "Abbrechen".
        std::function<bool()> askToSaveEdits;
    };
    BackupFileCommands(QMainWindow& window, BackupCommands::Tables tables, Folders folders,
                       Hooks hooks, QString programFolder);

    // A restore that a crash interrupted is undone; before any table opens.
    void recoverProgramFolder();
    // Start-up found `table` unreadable: says so and offers the last backup
    // of the data folder. True when it was loaded and the tables are open.
    bool offerLastBackup(const QString& table, const QString& reason);

    // A restore names what it replaces and asks; what is typed and not saved
    // is saved or dropped by the user's word first.
    void restoreFromNetwork();    // "Laden aus Netzpfad"
    void restoreFromDataFolder(); // "Laden aus Datenpfad"
    // A backup takes what is being typed along.
    void save();              // "Speichern"
    void saveAs();            // "Speichern unter"
    void saveToNetwork();     // "Netz Sicherung"
    void takeOverOldTables(); // "Alte Tabellen übernehmen …"

    TQVPath& folderChooser() const { return *m_chooser; }

private:
    BackupCommands commands();

    QMainWindow& m_window;
    BackupCommands::Tables m_tables;
    Folders m_folders;
    Hooks m_hooks;
    QString m_programFolder;
    TZipArchiver* m_archiver;
    TQVPath* m_chooser;
};

} // namespace qv
