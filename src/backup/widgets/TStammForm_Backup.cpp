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

#include <QApplication>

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

BackupCommands::Tables tablesOf(TStammForm& form) {
    return {[&form] { form.CloseDataTables(); },
            [&form] {
                form.OpenDataTables();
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

void TStammForm::AlteTabellen1Click() {
    ParadoxTakeOverCommand(*this, tablesOf(*this), ProgramFolder).choose();
}

} // namespace qv
