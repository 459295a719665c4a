#pragma once

#include "backup/Backup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QMainWindow;

namespace qv {

class TQVPath;
class TZipArchiver;

// The five backup commands of the main window. Each closes the tables, runs
// one save or restore, and opens the working tables again, whatever happened
// in between. While it runs, a progress bar shows in the window's status
// bar; a finished save or restore is confirmed there. Messages go through
// the dialog service.
class BackupCommands {
public:
    struct Tables {
        std::function<void()> close; // all table and query objects
        std::function<void()> open;  // the working tables
    };

    BackupCommands(QMainWindow& window, TZipArchiver& archiver, TQVPath& chooser, Tables tables,
                   QString programFolder);

    // "Speichern": into `dataPath`.
    void save(const QString& dataPath);
    // "Speichern unter": into a folder the user picks, which becomes `dataPath`.
    void saveAs(QString& dataPath);
    // "Netz Sicherung": into `netPath`; "Fehler !" when none is set.
    void saveToNetwork(const QString& netPath);
    // Before a restore from `folder`: names the archive with its date and the
    // tables it replaces and asks; a missing or unreadable archive is said in
    // German and nothing is asked. True when the user wants the restore.
    bool confirmRestore(const QString& folder);
    static QString restoreQuestion(const QString& archive, const QDateTime& written,
                                   const QStringList& tables);
    static QString noArchiveText(const QString& folder);
    // "Fehler !" and why, when no network folder is set.
    static QString noNetworkFolderText();

    // "Laden aus Datenpfad".
    void restore(const QString& dataPath);
    // "Laden aus Netzpfad"; "Fehler !" when no network folder is set.
    void restoreFromNetwork(const QString& netPath);

    // The confirmation in the status bar after a save or restore.
    static QString savedText(int files, const QString& archive);
    static QString restoredText(int files, const QString& archive);

private:
    enum class Operation { Save, Restore };
    void withTablesClosed(const std::function<void()>& body);
    void run(Operation operation, const QString& folder);
    void noNetworkFolder();
    void offerLastArchive(const backup::Outcome& outcome, const QString& folder);
    // A "daten.pd" of old table files is offered for the take-over instead
    // of being refused as foreign; true when it was.
    bool offeredTakeOver(const QString& folder);

    QMainWindow& m_window;
    TZipArchiver& m_archiver;
    TQVPath& m_chooser;
    Tables m_tables;
    QString m_programFolder;
};

} // namespace qv
