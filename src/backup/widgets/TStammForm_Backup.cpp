// The backup commands of the main window: save all tables into "daten.pd"
// of the standard or the network folder, or of a folder the user picks, and
// restore them from there.
#include "main/widgets/TStammForm.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "backup/widgets/BackupCommands.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/TQVPath.h"

#include "store/EngineError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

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

// The archiver's messages (its failures) as message boxes, with the normal
// cursor while one is shown.
void showArchiverMessage(const QString& message, QWidget* parent) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    DialogService::instance().error(message, parent);
    QApplication::restoreOverrideCursor();
}

BackupCommands commandsOf(TStammForm& form) {
    return BackupCommands(form, *form.ZipArchiver1, *form.QVPath1,
                          {[&form] { form.CloseDataTables(); },
                           [&form] {
                               form.OpenDataTables();
                           }},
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

void TStammForm::Laden1Click() {
    commandsOf(*this).restoreFromNetwork(NetPath);
}

void TStammForm::LadenausDatenpfad1Click() {
    commandsOf(*this).restore(DataPath);
}

void TStammForm::Speichern1Click() {
    commandsOf(*this).save(DataPath);
}

void TStammForm::Speichernunter1Click() {
    commandsOf(*this).saveAs(DataPath);
}

void TStammForm::NetzSicherung1Click() {
    commandsOf(*this).saveToNetwork(NetPath);
}

} // namespace qv
