// The backup commands of the main window: save all tables into "daten.pd"
// of the standard or the network folder, or of a folder the user picks, and
// restore them from there.
#include "backup/widgets/BackupFileCommands.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "backup/widgets/ParadoxTakeOverCommand.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/TQVPath.h"
#include "store/EngineError.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>

namespace qv {

namespace {

// Owns the main window's archiver for the life of the window.
class ArchiverHolder : public QObject {
public:
    // Parented to the window, the holder and its archiver member are deleted by Qt along with the
    // window; m_archiver points into it.
    explicit ArchiverHolder(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("ZipArchiver1"));
    }
    TZipArchiver archiver;
};

// The archiver speaks English in a few fixed messages; the window says them
// in German (the log keeps the archiver's own words).
QString germanArchiverMessage(const QString& message) {
    // The table is built once. Entries are matched by prefix, and the first match wins, so a
    // message with text after the English part is still translated. For example, "Error - no files
    // to zip: C:\x" becomes "Es gibt keine Dateien zu sichern.". An unknown message passes through
    // unchanged.
    static const QList<std::pair<QString, QString>> german{
        {QStringLiteral("Error - no zip file specified"),
         QStringLiteral("Es ist keine Sicherungsdatei angegeben, oder sie fehlt.")},
        {QStringLiteral("No valid zip entries found"),
         QStringLiteral("Die Sicherungsdatei ist kein gültiges Zip-Archiv.")},
        {QStringLiteral("Zip library not found"),
         QStringLiteral("Die Bibliothek zum Packen wurde nicht gefunden.")},
        {QStringLiteral("Unzip library not found"),
         QStringLiteral("Die Bibliothek zum Entpacken wurde nicht gefunden.")},
        {QStringLiteral("Fatal DLL Error: abort exception"),
         QStringLiteral("Schwerer Fehler in der Zip-Bibliothek; der Vorgang wurde abgebrochen.")},
        {QStringLiteral("Error - no files to zip"),
         QStringLiteral("Es gibt keine Dateien zu sichern.")},
    };
    for (const auto& [english, text] : german) {
        if (message.startsWith(english))
            return text;
    }
    return message;
}

// The archiver's messages (its failures) as message boxes, with the normal
// cursor while one is shown.
void showArchiverMessage(const QString& message, QWidget* parent) {
    // The log gets the archiver's original English before it is translated.
    qInfo().noquote() << "Archiver:" << message;
    // The arrow cursor is pushed over any wait cursor of a running operation;
    // restoreOverrideCursor pops only this one, so the wait cursor comes back after the box.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    DialogService::instance().error(germanArchiverMessage(message), parent);
    QApplication::restoreOverrideCursor();
}

} // namespace

// Archiver and chooser are created with the window as parent, so their lifetime follows the
// window. The message handler reaches m_window through the captured this.
BackupFileCommands::BackupFileCommands(QMainWindow& window, BackupCommands::Tables tables,
                                       Folders folders, Hooks hooks, QString programFolder)
    : m_window(window), m_tables(std::move(tables)), m_folders(folders), m_hooks(std::move(hooks)),
      m_programFolder(std::move(programFolder)),
      m_archiver(&(new ArchiverHolder(&window))->archiver), m_chooser(new TQVPath(&window)) {
    backup::configureArchiver(*m_archiver);
    m_archiver->SetMessageHandler(
        [this](const QString& message) { showArchiverMessage(message, &m_window); });
    m_chooser->setObjectName(QStringLiteral("QVPath1"));
    m_chooser->setLanguageCodeLetter(TQVComponent::German);
}

void BackupFileCommands::recoverProgramFolder() {
    QString error;
    if (!backup::recoverProgramFolder(m_programFolder, &error))
        DialogService::instance().error(error, &m_window);
}

// Each command gets a fresh BackupCommands that shares the archiver and chooser and takes copies
// of the table callbacks and the program folder.
BackupCommands BackupFileCommands::commands() {
    return BackupCommands(m_window, *m_archiver, *m_chooser, m_tables, m_programFolder);
}

// The backup folder falls back to the program folder when no data path is set; an empty table name
// is shown as "?".
bool BackupFileCommands::offerLastBackup(const QString& table, const QString& reason) {
    const QString& dataPath = m_folders.dataPath;
    const QString folder = dataPath.isEmpty() ? m_programFolder : dataPath;
    const QFileInfo archive(backup::archivePath(folder));
    QString text = QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden: %2")
                       .arg(table.isEmpty() ? QStringLiteral("?") : table, reason);
    // With no archive file there is nothing to offer: the error names the folder, and the result
    // is false.
    if (!archive.isFile()) {
        DialogService::instance().error(
            text + QStringLiteral("\n\nIm Sicherungsordner „%1“ liegt keine Sicherung. Bitte "
                                  "wählen Sie den Ordner einer Sicherung.")
                       .arg(QDir::toNativeSeparators(folder)),
            &m_window);
        return false;
    }
    text += QStringLiteral("\n\nMöchten Sie die letzte Sicherung „%1“ vom %2 laden? Sie ersetzt "
                           "alle Tabellen durch ihren Stand.")
                .arg(QDir::toNativeSeparators(archive.filePath()),
                     QLocale(QLocale::German)
                         .toString(archive.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm")));
    if (DialogService::instance().message(DialogService::Icon::Confirmation, text,
                                          DialogService::Buttons::YesNo,
                                          &m_window) != DialogService::Button::Yes)
        return false;
    // Here the restore runs without a progress bar, and a failed restore returns false with the
    // tables left closed.
    m_tables.close();
    const backup::Outcome outcome = backup::restore(*m_archiver, m_programFolder, folder);
    if (!outcome.ok) {
        if (!outcome.reported)
            DialogService::instance().error(outcome.error, &m_window);
        return false;
    }
    // Opening the restored tables can throw EngineError; its message is shown, and the result is
    // false.
    try {
        m_tables.open();
    } catch (const EngineError& e) {
        DialogService::instance().error(e.message(), &m_window);
        return false;
    }
    return true;
}

void BackupFileCommands::restoreFromNetwork() {
    BackupCommands restore = commands();
    // The archive is checked and confirmed before pending edits are asked about, so a missing or
    // refused archive never brings up that question.
    if (!restore.confirmRestore(m_folders.netPath) || !m_hooks.askToSaveEdits())
        return;
    restore.restoreFromNetwork(m_folders.netPath);
}

void BackupFileCommands::restoreFromDataFolder() {
    BackupCommands restore = commands();
    if (!restore.confirmRestore(m_folders.dataPath) || !m_hooks.askToSaveEdits())
        return;
    restore.restore(m_folders.dataPath);
}

void BackupFileCommands::save() {
    // Nothing is saved when a pending change cannot be saved.
    if (m_hooks.saveEdits())
        commands().save(m_folders.dataPath);
}

void BackupFileCommands::saveAs() {
    if (m_hooks.saveEdits())
        commands().saveAs(m_folders.dataPath);
}

void BackupFileCommands::saveToNetwork() {
    if (m_hooks.saveEdits())
        commands().saveToNetwork(m_folders.netPath);
}

void BackupFileCommands::takeOverOldTables() {
    ParadoxTakeOverCommand(m_window, m_tables, m_programFolder).choose();
}

} // namespace qv
