// The backup commands of the main window: save all tables into "daten.pd"
// of the standard or the network folder, or of a folder the user picks, and
// restore them from there.
#include "main/widgets/TStammForm.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "backup/widgets/BackupCommands.h"
#include "backup/widgets/ParadoxTakeOverCommand.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/TQVPath.h"

#include "store/EngineError.h"
#include "store/Table.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace qv {

namespace {

// Owns the main window's archiver for the life of the window.
class ArchiverHolder : public QObject {
public:
    explicit ArchiverHolder(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("ZipArchiver1"));
    }
    TZipArchiver archiver;
};

// The archiver speaks English in a few fixed messages; the window says them
// in German (the log keeps the archiver's own words).
QString germanArchiverMessage(const QString& message) {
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
    qInfo().noquote() << "Archiver:" << message;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    DialogService::instance().error(germanArchiverMessage(message), parent);
    QApplication::restoreOverrideCursor();
}

// Closing and opening the tables around a backup command; the vehicle that
// was current is current again afterwards, when it is still there.
BackupCommands::Tables tablesOf(TStammForm& form) {
    auto current = std::make_shared<QVariant>();
    return {[&form, current] {
                if (form.MasterTable && form.MasterTable->isActive() &&
                    !form.MasterTable->isEmpty())
                    *current = form.MasterTable->value(QStringLiteral("Index"));
                form.CloseDataTables();
            },
            [&form, current] {
                form.OpenDataTables();
                if (form.MasterTable && current->isValid())
                    form.MasterTable->locate(QStringLiteral("Index"), *current);
            }};
}

BackupCommands commandsOf(TStammForm& form) {
    return BackupCommands(form, *form.ZipArchiver1, *form.QVPath1, tablesOf(form),
                          form.ProgramFolder);
}

} // namespace

void TStammForm::setupBackupComponents() {
    // A restore that a crash interrupted is undone before any table opens.
    QString error;
    if (!backup::recoverProgramFolder(ProgramFolder, &error))
        DialogService::instance().error(error, this);

    if (!ZipArchiver1)
        ZipArchiver1 = &(new ArchiverHolder(this))->archiver;
    backup::configureArchiver(*ZipArchiver1);
    ZipArchiver1->SetMessageHandler(
        [this](const QString& message) { showArchiverMessage(message, this); });

    if (!QVPath1) {
        QVPath1 = new TQVPath(this);
        QVPath1->setObjectName(QStringLiteral("QVPath1"));
    }
    QVPath1->setLanguageCodeLetter(TQVComponent::German);
}

bool TStammForm::offerLastBackup(const QString& table, const QString& reason) {
    const QString folder = DataPath.isEmpty() ? ProgramFolder : DataPath;
    const QFileInfo archive(backup::archivePath(folder));
    QString text = QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden: %2")
                       .arg(table.isEmpty() ? QStringLiteral("?") : table, reason);
    if (!archive.isFile()) {
        DialogService::instance().error(
            text + QStringLiteral("\n\nIm Sicherungsordner „%1“ liegt keine Sicherung. Bitte "
                                  "wählen Sie den Ordner einer Sicherung.")
                       .arg(QDir::toNativeSeparators(folder)),
            this);
        return false;
    }
    text += QStringLiteral("\n\nMöchten Sie die letzte Sicherung „%1“ vom %2 laden? Sie ersetzt "
                           "alle Tabellen durch ihren Stand.")
                .arg(QDir::toNativeSeparators(archive.filePath()),
                     QLocale(QLocale::German)
                         .toString(archive.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm")));
    if (DialogService::instance().message(DialogService::Icon::Confirmation, text,
                                          DialogService::Buttons::YesNo,
                                          this) != DialogService::Button::Yes)
        return false;
    CloseDataTables();
    const backup::Outcome outcome = backup::restore(*ZipArchiver1, ProgramFolder, folder);
    if (!outcome.ok) {
        if (!outcome.reported)
            DialogService::instance().error(outcome.error, this);
        return false;
    }
    try {
        OpenDataTables();
    } catch (const EngineError& e) {
        DialogService::instance().error(e.message(), this);
        return false;
    }
    return true;
}

// A restore names what it replaces and asks; what is typed and not saved is
// saved or dropped by the user's word first.
void TStammForm::Laden1Click() {
    BackupCommands commands = commandsOf(*this);
    if (!commands.confirmRestore(NetPath) || !AskToSavePendingEdits())
        return;
    commands.restoreFromNetwork(NetPath);
}

void TStammForm::LadenausDatenpfad1Click() {
    BackupCommands commands = commandsOf(*this);
    if (!commands.confirmRestore(DataPath) || !AskToSavePendingEdits())
        return;
    commands.restore(DataPath);
}

// A backup takes what is being typed along.
void TStammForm::Speichern1Click() {
    if (PostPendingEdits())
        commandsOf(*this).save(DataPath);
}

void TStammForm::Speichernunter1Click() {
    if (PostPendingEdits())
        commandsOf(*this).saveAs(DataPath);
}

void TStammForm::NetzSicherung1Click() {
    if (PostPendingEdits())
        commandsOf(*this).saveToNetwork(NetPath);
}

void TStammForm::AlteTabellen1Click() {
    ParadoxTakeOverCommand(*this, tablesOf(*this), ProgramFolder).choose();
}

} // namespace qv
