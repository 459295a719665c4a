/*
 * Runs the main window's backup saves and restores on top of backup::save and backup::restore.
 * Each public command wraps its work in withTablesClosed, which closes the tables through the
 * Tables callbacks and opens them again even when the body throws. Inside, run performs the
 * operation under a ProgressShown, which routes the archiver's progress to a status bar progress
 * bar for exactly the length of that call. A failed outcome becomes an error box or, when a
 * damaged table stopped the save and an archive file exists, an offer to restore it. Restores from
 * an archive of old tables are sent to ParadoxTakeOverCommand before any table is closed.
 */
#include "backup/widgets/BackupCommands.h"

#include "backup/Backup.h"
#include "backup/ParadoxTakeOver.h"
#include "backup/TZipArchiver.h"
#include "backup/widgets/ParadoxTakeOverCommand.h"
#include "backup/widgets/StatusBarProgress.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/TQVPath.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace qv {

namespace {

// How long a successful save or restore stays confirmed in the status bar, in milliseconds (10
// seconds).
constexpr int ConfirmationMs = 10000;

// The progress bar in the status bar and the wait cursor, for the time an
// operation runs. The window stays painted; the user's input waits.
class ProgressShown {
public:
    // The handler is installed in the constructor body, after both members are built, so the
    // lambda's m_progress is valid from the first callback.
    ProgressShown(QMainWindow& window, TZipArchiver& source)
        : m_archiver(source), m_progress(window, QStringLiteral("BackupProgress")) {
        m_archiver.SetProgressHandler(
            [this](qint64 done, qint64 total) { m_progress.show(done, total); });
    }
    // The handler captures this, so it must be cleared here; otherwise a later archiver call would
    // reach a destroyed object.
    ~ProgressShown() { m_archiver.SetProgressHandler({}); }
    // Copying is deleted because the installed handler points at this one instance.
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    TZipArchiver& m_archiver;
    StatusBarProgress m_progress;
};

} // namespace

BackupCommands::BackupCommands(QMainWindow& window, TZipArchiver& archiver, TQVPath& chooser,
                               Tables tables, QString programFolder)
    : m_window(window), m_archiver(archiver), m_chooser(chooser), m_tables(std::move(tables)),
      m_programFolder(std::move(programFolder)) {
}

QString BackupCommands::savedText(int files, const QString& archive) {
    return QStringLiteral("Gesichert: %1 Dateien in „%2“.")
        .arg(files)
        .arg(QDir::toNativeSeparators(archive));
}

QString BackupCommands::restoredText(int files, const QString& archive) {
    return QStringLiteral("Geladen: %1 Dateien aus „%2“.")
        .arg(files)
        .arg(QDir::toNativeSeparators(archive));
}

// Close runs before the body, and open runs on every path: after a normal return, and before an
// exception is rethrown.
void BackupCommands::withTablesClosed(const std::function<void()>& body) {
    m_tables.close();
    try {
        body();
    } catch (...) {
        m_tables.open();
        throw;
    }
    m_tables.open();
}

void BackupCommands::run(Operation operation, const QString& folder) {
    backup::Outcome outcome;
    {
        const ProgressShown progress(m_window, m_archiver);
        outcome = operation == Operation::Save
                      ? backup::save(m_archiver, m_programFolder, folder)
                      : backup::restore(m_archiver, m_programFolder, folder);
    }
    if (!outcome.ok) {
        // The restore offer is made only when the failure names a damaged table and
        // outcome.archive is an existing file; every other failure takes the plain error path.
        if (!outcome.damagedTable.isEmpty() && QFileInfo(outcome.archive).isFile()) {
            // This can call run(Restore) again while still inside the save's withTablesClosed, so
            // the tables stay closed throughout that restore.
            offerLastArchive(outcome, folder);
            return;
        }
        // The error box appears only when outcome.reported is false, so a failure is not shown
        // twice.
        if (!outcome.reported)
            DialogService::instance().error(outcome.error, &m_window);
        return;
    }
    // Skipped members still count as success: they are listed in an information box, and the
    // confirmation follows.
    if (!outcome.skipped.isEmpty())
        DialogService::instance().message(DialogService::Icon::Information,
                                          backup::skippedMembersText(outcome.skipped),
                                          DialogService::Buttons::Ok, &m_window);
    // For example, savedText(12, "C:/x/daten.pd") on Windows gives "Gesichert: 12 Dateien in
    // „C:\x\daten.pd“.".
    m_window.statusBar()->showMessage(operation == Operation::Save
                                          ? savedText(outcome.files, outcome.archive)
                                          : restoredText(outcome.files, outcome.archive),
                                      ConfirmationMs);
}

QString BackupCommands::noNetworkFolderText() {
    return QStringLiteral("Fehler !\n\nEs ist kein Netzpfad eingestellt "
                          "(„Datei“ > „Einstellungen“ > „Netzpfad:“).");
}

// A save refused for a damaged table: the last good archive can bring the
// table back.
void BackupCommands::offerLastArchive(const backup::Outcome& outcome, const QString& folder) {
    // The question is appended to the save's own error text, so the user sees both why the save
    // failed and what would be loaded.
    const QString question =
        outcome.error + QStringLiteral("\n\nMöchten Sie jetzt die letzte Sicherung „%1“ laden? "
                                       "Sie ersetzt alle Tabellen durch ihren Stand.")
                            .arg(QDir::toNativeSeparators(outcome.archive));
    const auto answer = DialogService::instance().message(
        DialogService::Icon::Confirmation, question, DialogService::Buttons::YesNo, &m_window);
    // The restore reads from the same folder the failed save was writing to; answering No ends the
    // command with no further message.
    if (answer == DialogService::Button::Yes)
        run(Operation::Restore, folder);
}

void BackupCommands::noNetworkFolder() {
    DialogService::instance().error(noNetworkFolderText(), &m_window);
}

QString BackupCommands::noArchiveText(const QString& folder) {
    return QStringLiteral("Im Ordner „%1“ liegt keine Sicherung „%2“. Es wurde nichts geladen.")
        .arg(QDir::toNativeSeparators(folder), backup::ArchiveFileName);
}

// The first arg call fills %1 and %2, and the next two fill %3 and %4; for example, tables
// {"Master", "Kunden"} yield "Ersetzt werden 2 Tabellen: Master, Kunden.".
QString BackupCommands::restoreQuestion(const QString& archive, const QDateTime& written,
                                        const QStringList& tables) {
    return QStringLiteral("Daten aus der Sicherung laden?\n\n"
                          "Archiv: %1\nStand: %2\n\n"
                          "Ersetzt werden %3 Tabellen: %4.\n"
                          "Was seit dieser Sicherung eingegeben wurde, geht dabei verloren.")
        .arg(QDir::toNativeSeparators(archive),
             written.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
        .arg(tables.size())
        .arg(tables.join(QStringLiteral(", ")));
}

// The checks run in this order: empty folder, missing archive, old tables (accepted without
// asking), a summary error, and finally the Yes/No question.
bool BackupCommands::confirmRestore(const QString& folder) {
    if (folder.isEmpty()) {
        noNetworkFolder();
        return false;
    }
    const backup::ArchiveSummary archive = backup::summarizeArchive(folder);
    if (!archive.exists) {
        DialogService::instance().error(noArchiveText(folder), &m_window);
        return false;
    }
    // Old tables are offered for the take-over, which asks with its own summary.
    if (paradox::archiveHoldsOldTables(archive.path))
        return true;
    if (!archive.error.isEmpty()) {
        DialogService::instance().error(archive.error, &m_window);
        return false;
    }
    return DialogService::instance().message(
               DialogService::Icon::Warning,
               restoreQuestion(archive.path, archive.written, archive.tables),
               DialogService::Buttons::YesNo, &m_window) == DialogService::Button::Yes;
}

void BackupCommands::save(const QString& dataPath) {
    withTablesClosed([&] { run(Operation::Save, dataPath); });
}

// The chooser runs while the tables are closed. Cancelling returns, and the tables reopen.
// dataPath changes before the save runs, so the caller keeps the new folder even if the save then
// fails.
void BackupCommands::saveAs(QString& dataPath) {
    withTablesClosed([&] {
        if (!m_chooser.Execute())
            return;
        dataPath = m_chooser.path();
        run(Operation::Save, dataPath);
    });
}

// Even with no network folder, the tables are closed and reopened around the error box.
void BackupCommands::saveToNetwork(const QString& netPath) {
    withTablesClosed([&] {
        if (netPath.isEmpty())
            noNetworkFolder();
        else
            run(Operation::Save, netPath);
    });
}

// The take-over closes and reopens the tables itself, after its own question, so it runs outside
// withTablesClosed. This returns true once the take-over has been offered, whatever run reports.
bool BackupCommands::offeredTakeOver(const QString& folder) {
    const QString archive = backup::archivePath(folder);
    if (folder.isEmpty() || !paradox::archiveHoldsOldTables(archive))
        return false;
    ParadoxTakeOverCommand(m_window, m_tables, m_programFolder).run(archive);
    return true;
}

void BackupCommands::restore(const QString& dataPath) {
    if (offeredTakeOver(dataPath))
        return;
    withTablesClosed([&] { run(Operation::Restore, dataPath); });
}

// The take-over check comes first, and an empty netPath fails it, so the empty case reaches the
// error inside the lambda.
void BackupCommands::restoreFromNetwork(const QString& netPath) {
    if (offeredTakeOver(netPath))
        return;
    withTablesClosed([&] {
        // Without a network folder there is nothing to read ("/daten.pd" is
        // no backup of ours).
        if (netPath.isEmpty())
            noNetworkFolder();
        else
            run(Operation::Restore, netPath);
    });
}

} // namespace qv
