// The backup commands and the settings window in the real main window,
// reached through the menu "Datei".
#include "BackupFixtures.h"
#include "ParadoxFixtures.h"

#include "main/MainWindowFixture.h"

#include "backup/TZipArchiver.h"
#include "backup/widgets/BackupCommands.h"
#include "backup/widgets/ParadoxTakeOverCommand.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/TQVPath.h"
#include "main/widgets/TSetupForm.h"
#include "store/Query.h"
#include "store/Table.h"
#include "support/WidgetInput.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using namespace qv::test::backupfx;

namespace {

// Lists the nine datasets that tablesAsAfterACommand requires to be non-null and open after every
// command.
QList<DataSet*> workingTables(const TStammForm& form) {
    return {form.vehicles(), form.persons(), form.appointments(), form.cashBook(),   form.taxes(),
            form.tripLog(),  form.repairs(), form.templates(),    form.refuellings()};
}

// Lists the seven datasets that tablesAsAfterACommand requires to be closed; a null entry here
// counts as closed.
QList<DataSet*> otherDataSets(const TStammForm& form) {
    return {form.searchResult(),     form.cashBookEvaluation(), form.fuelEvaluation(),
            form.repairEvaluation(), form.sortQuery(),          form.archive(),
            form.operators()};
}

// After every command: the nine working tables open, the other seven closed
// until their next use.
bool tablesAsAfterACommand(const TStammForm& form) {
    // A null or closed working table fails the check at once, whatever the other datasets look
    // like.
    for (const DataSet* table : workingTables(form)) {
        if (!table || !table->isActive())
            return false;
    }
    // Only an open dataset fails here, so a dataset the form never created does not count against
    // the command.
    for (const DataSet* other : otherDataSets(form)) {
        if (other && other->isActive())
            return false;
    }
    return true;
}

} // namespace

// Each slot gets a fresh scripted dialog service and a fresh main window from init, and cleanup
// tears both down. Answers are queued on m_dialogs before the action that raises the dialog, in
// the order the dialogs appear. A test fails in cleanup if any queued answer was left unused.
class TestBackupWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAndRestoreThroughTheMenu();
    void restoreAnsweredNoChangesNothing();
    void saveTakesTheEditBeingTypedAlong();
    void restoreWithoutArchiveLeavesTheTables();
    void noNetworkFolderIsAnError_data();
    void noNetworkFolderIsAnError();
    void settingsWindowThroughTheMenu();
    void saveOfADamagedTableOffersTheLastBackup();
    void startUpWithADamagedTableOffersTheLastBackup();
    void restoreOfOldTablesOffersTheTakeOver();
    void takeOverThroughTheMenu();

private:
    // Looks the QAction up by object name among the form's children. If it is missing, QVERIFY2
    // records the failure with the action's name and returns from this helper without triggering
    // anything.
    void trigger(const QString& action) {
        auto* entry = m_window->form->findChild<QAction*>(action);
        QVERIFY2(entry, qPrintable(action));
        entry->trigger();
    }

    // Owned here. It is replaced in init and reset in cleanup, so no window outlives a test.
    std::unique_ptr<MainWindowFixture> m_window;
    // Points at the service that install() returns; this class does not own it.
    ScriptedDialogService* m_dialogs = nullptr;
};

// The dialog service is installed before the window is built and shown, so it is already in place
// for every dialog the window raises.
void TestBackupWindow::init() {
    m_dialogs = &ScriptedDialogService::install();
    m_window = std::make_unique<MainWindowFixture>();
    m_window->show();
}

// Unused answers are checked before closing, so the Ok given to the closing question is not
// counted against the test. The window is then destroyed, and no top-level window may remain
// afterwards.
void TestBackupWindow::cleanup() {
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    m_window->closeAnswering(DialogService::Button::Ok);
    m_window.reset();
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TestBackupWindow::saveAndRestoreThroughTheMenu() {
    TStammForm& form = *m_window->form;
    const QString program = m_window->folder.path();
    // With default settings the backup folder is the program folder, so the archive is expected
    // there.
    QCOMPARE(form.settings().dataPath, program); // the default backup folder
    // Open what the searches and evaluations open, as after their use.
    form.archive()->open();
    // The count is kept to prove, after the deletion, that the restore brought the deleted row
    // back.
    const int vehicles = form.vehicles()->recordCount();
    QVERIFY(vehicles > 0);

    trigger("Speichern1");
    // The save writes daten.pd into dataPath, which here is the program folder.
    const QString archive = program + "/daten.pd";
    QVERIFY(QFileInfo::exists(archive));
    QCOMPARE(form.statusBar()->currentMessage(), BackupCommands::savedText(12, archive));
    // The archive dataset opened above must be closed again, which shows that the command resets
    // every dataset.
    QVERIFY(tablesAsAfterACommand(form));

    form.vehicles()->first();
    // This Ok answers the deletion question that deleteRecord raises; it becomes prompt 0, so the
    // restore question is prompt 1.
    m_dialogs->answerButton(DialogService::Button::Ok); // "Soll die Löschung ..."
    form.vehicles()->deleteRecord();
    QCOMPARE(form.vehicles()->recordCount(), vehicles - 1);

    // The restore names the archive, its date and the tables it replaces.
    m_dialogs->answerButton(DialogService::Button::Yes);
    // The Yes queued above answers the restore question.
    trigger("LadenausDatenpfad1");
    QVERIFY(tablesAsAfterACommand(form));
    // The count is back to its value before the deletion, so the tables came from the archive
    // written above.
    QCOMPARE(form.vehicles()->recordCount(), vehicles);
    QCOMPARE(form.statusBar()->currentMessage(), BackupCommands::restoredText(12, archive));
    QCOMPARE(m_dialogs->prompts().size(), 2);
    const auto& question = m_dialogs->prompts().at(1);
    QCOMPARE(question.icon, DialogService::Icon::Warning);
    QCOMPARE(question.buttons, DialogService::Buttons::YesNo);
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(archive)), qPrintable(question.text));
    // The question shows the archive's modification time, formatted as dd.MM.yyyy hh:mm.
    QVERIFY2(question.text.contains(QFileInfo(archive).lastModified().toString("dd.MM.yyyy hh:mm")),
             qPrintable(question.text));
    // Four of the replaced table file names must appear in the question.
    for (const char* table : {"Master.db", "Termine.DB", "Kasse.db", "Personen.db"})
        QVERIFY2(question.text.contains(QLatin1String(table)), table);
}

// Answering No leaves every table file byte for byte as it was after the deletion, and the
// datasets are still reset as after any command.
void TestBackupWindow::restoreAnsweredNoChangesNothing() {
    TStammForm& form = *m_window->form;
    trigger("Speichern1");
    form.vehicles()->first();
    m_dialogs->answerButton(DialogService::Button::Ok); // the vehicle's deletion question
    form.vehicles()->deleteRecord();
    // The snapshot is taken after the deletion, so an equal result shows the archive's content was
    // not put back.
    const Files before = tableFiles(m_window->folder.path());
    m_dialogs->answerButton(DialogService::Button::No);
    trigger("LadenausDatenpfad1");
    QCOMPARE(tableFiles(m_window->folder.path()), before);
    QVERIFY(tablesAsAfterACommand(form));
}

// "Speichern" with a remark typed into the form and not saved: the remark
// reaches the table and the archive, and the form stays on that vehicle.
void TestBackupWindow::saveTakesTheEditBeingTypedAlong() {
    TStammForm& form = *m_window->form;
    // With driverCheck off, moving the grid raises no prompt; the later check that no prompts were
    // shown depends on this.
    form.settings().driverCheck = false; // no driver warnings in between
    child<DBGrid>(form, "DBGMaster")->setFocus();
    // Row 1 is selected rather than the first row, so the plate check after the save also proves
    // that the form did not jump back to the first vehicle.
    child<DBGrid>(form, "DBGMaster")
        ->setCurrentIndex(child<DBGrid>(form, "DBGMaster")->model()->index(1, 0));
    const QString plate = form.vehicles()->asString("Kennzeichen");
    auto* remarks = m_window->child<QWidget>("DBMBemerkungen");
    remarks->setFocus();
    // Typing puts the vehicles dataset into edit mode without posting, which is the pending edit
    // the save must take along.
    typeText(remarks, "Bremsen prüfen");
    QVERIFY(form.vehicles()->isEditing());
    trigger("Speichern1");
    QVERIFY(tablesAsAfterACommand(form));
    QCOMPARE(form.vehicles()->asString("Kennzeichen"), plate);
    QVERIFY(form.vehicles()->asString("Bemerkungen").contains("Bremsen prüfen"));
    // A separate Query reads the table file in the folder directly, independent of the form's
    // datasets, so it shows that the remark was posted to disk.
    Query saved;
    saved.setFolder(m_window->folder.path());
    saved.setSql(QString("SELECT Bemerkungen FROM Master WHERE Kennzeichen = \"%1\"").arg(plate));
    saved.open();
    QVERIFY(saved.asString("Bemerkungen").contains("Bremsen prüfen"));
    // The pending edit was posted without any question being asked.
    QVERIFY(m_dialogs->prompts().isEmpty());

    // A restore with a remark pending asks about it after the restore question.
    typeText(remarks, " sofort");
    // The first answer, Yes, goes to the restore question; the second, Cancel, goes to the
    // save-changes question that follows it.
    m_dialogs->answerButton(DialogService::Button::Yes).answerButton(DialogService::Button::Cancel);
    trigger("LadenausDatenpfad1");
    QCOMPARE(m_dialogs->prompts().last().text, TStammForm::SaveChangesQuestion);
    QCOMPARE(m_dialogs->prompts().last().buttons, DialogService::Buttons::YesNoCancel);
    // After Cancel the restore does not run, and the dataset keeps both its edit mode and the
    // typed text.
    QVERIFY(form.vehicles()->isEditing()); // Abbrechen: nothing restored, nothing lost
    QVERIFY(form.vehicles()->asString("Bemerkungen").contains("sofort"));
    // The pending edit is discarded before cleanup closes the window.
    form.vehicles()->cancel();
}

// Nothing is saved first, so there is no daten.pd and the restore shows a single error naming the
// folder, answered by the Ok.
void TestBackupWindow::restoreWithoutArchiveLeavesTheTables() {
    TStammForm& form = *m_window->form;
    const Files before = tableFiles(m_window->folder.path());
    m_dialogs->answerButton(DialogService::Button::Ok);
    trigger("LadenausDatenpfad1");
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{BackupCommands::noArchiveText(m_window->folder.path())});
    QCOMPARE(m_dialogs->prompts().at(0).icon, DialogService::Icon::Error);
    QCOMPARE(tableFiles(m_window->folder.path()), before);
    QVERIFY(tablesAsAfterACommand(form));
}

// Each row names one of the two network commands; with fresh settings both must end in an error.
void TestBackupWindow::noNetworkFolderIsAnError_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Netz Sicherung") << "NetzSicherung1";
    QTest::newRow("Laden aus Netzpfad") << "Laden1";
}

void TestBackupWindow::noNetworkFolderIsAnError() {
    QFETCH(QString, command);
    m_dialogs->answerButton(DialogService::Button::Ok);
    trigger(command);
    // Exactly one prompt is shown, an error whose text starts with "Fehler !".
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QCOMPARE(m_dialogs->prompts().at(0).icon, DialogService::Icon::Error);
    QVERIFY(m_dialogs->prompts().at(0).text.startsWith("Fehler !"));
}

namespace {

// Truncates the file and writes 8192 bytes of a fixed, repeatable pattern in its place. If the
// file cannot be opened, QVERIFY returns from this helper only.
void damage(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.append(char((i * 37 + 11) % 241));
    file.write(bytes);
}

} // namespace

void TestBackupWindow::saveOfADamagedTableOffersTheLastBackup() {
    TStammForm& form = *m_window->form;
    const QString program = m_window->folder.path();
    const int vehicles = form.vehicles()->recordCount();
    trigger("Speichern1");
    // Holds the archive of the intact tables, to prove that the save of a damaged table leaves it
    // untouched.
    const QByteArray lastGood = readAll(program + "/daten.pd");

    damage(program + "/Master.db");
    // The count before the command, so that prompt number asked is the first new one.
    const qsizetype asked = m_dialogs->prompts().size();
    m_dialogs->answerButton(DialogService::Button::Yes);
    trigger("Speichern1");
    // Exactly one new prompt is shown, the offer answered Yes.
    QCOMPARE(m_dialogs->prompts().size(), asked + 1);
    const QString question = m_dialogs->prompts().at(asked).text;
    for (const QString& word : {QString("Die Tabelle „Master.db“ ist beschädigt"),
                                QString("bleibt unverändert"), QString("letzte Sicherung")})
        QVERIFY2(question.contains(word), qPrintable(question));
    QCOMPARE(readAll(program + "/daten.pd"), lastGood);
    QVERIFY(tablesAsAfterACommand(form));
    // With Master.db damaged, the original count can only come from the last backup, which the Yes
    // restored.
    QCOMPARE(form.vehicles()->recordCount(), vehicles);
}

void TestBackupWindow::startUpWithADamagedTableOffersTheLastBackup() {
    const QString program = m_window->folder.path();
    const int vehicles = m_window->form->vehicles()->recordCount();
    trigger("Speichern1");
    // The form is closed and destroyed, so no dataset holds the tables while Master.db is damaged.
    QVERIFY(m_window->closeAnswering(DialogService::Button::Ok));
    m_window->form.reset();
    damage(program + "/Master.db");

    const qsizetype asked = m_dialogs->prompts().size();
    m_dialogs->answerButton(DialogService::Button::Yes);
    // show() builds a new form and returns it; the Yes queued before it answers the start-up
    // question.
    TStammForm& form = m_window->show();
    // At least one new prompt must appear; only the first is inspected.
    QVERIFY(m_dialogs->prompts().size() > asked);
    const QString question = m_dialogs->prompts().at(asked).text;
    for (const QString& word : {QString("„Master.db“ kann nicht gelesen werden"),
                                QString("letzte Sicherung"), QString("daten.pd")})
        QVERIFY2(question.contains(word), qPrintable(question));
    // The vehicles table is open with the count saved before the damage, so the restore ran before
    // the tables were opened.
    QVERIFY(form.vehicles()->isActive());
    QCOMPARE(form.vehicles()->recordCount(), vehicles);
}

void TestBackupWindow::settingsWindowThroughTheMenu() {
    TStammForm& form = *m_window->form;
    // as the start-up makes it
    form.setOtherWindows(nullptr, new TSetupForm(form.settings(), form.folderChooser(), &form),
                         nullptr);
    TempFolder chosen;
    // The chosen folder is the answer to the folder chooser that SpeedButton1 opens.
    m_dialogs->answerFolder(chosen.path());
    ModalDriver driver;
    // The steps are queued before the trigger because the settings window is modal and the trigger
    // returns only once it closes: replace Eeigen1, pick the folder, check that Estandard shows
    // it, then close with TBSchliessen.
    driver.waitFor("TSetupForm")
        .replaceText("Eeigen1", "Tankkarte")
        .click("SpeedButton1")
        .then([&](QWidget* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "Estandard")->text(), chosen.path());
        })
        .click("TBSchliessen");
    trigger("Einstellungen1");
    // finished() confirms that every queued step ran.
    QVERIFY(driver.finished());
    QCOMPARE(form.settings().own1, QString("Tankkarte"));
    // The main form's label LSonstiges1 follows own1 as soon as the settings window closes.
    QCOMPARE(child<QLabel>(form, "LSonstiges1")->text(), QString("Tankkarte"));
    QCOMPARE(form.settings().dataPath, chosen.path());

    // "Speichern" now writes into the chosen folder.
    trigger("Speichern1");
    QVERIFY(QFileInfo::exists(chosen.filePath("daten.pd")));
    // No save ran earlier in this test, so the absence here shows the save used the chosen folder
    // only.
    QVERIFY(!QFileInfo::exists(m_window->folder.filePath("daten.pd")));
}

// A "daten.pd" of old table files in the standard backup folder: "Laden"
// shows what it would take over and, once confirmed, replaces the tables.
void TestBackupWindow::restoreOfOldTablesOffersTheTakeOver() {
    TStammForm& form = *m_window->form;
    TempFolder old;
    // The old tables are packed into daten.pd in the backup folder, every *.db and *.mb file, and
    // Add must report 7.
    QVERIFY(paradoxfx::writeOldFleet(old.path()));
    const QString archive = form.settings().dataPath + "/daten.pd";
    TZipArchiver archiver;
    archiver.SetArchiveName(archive);
    archiver.FileSpecs() = {old.path() + "/*.db", old.path() + "/*.mb"};
    QCOMPARE(archiver.Add(), 7);
    // Without this check, a count of 3 after the restore would not prove that the rows came from
    // the archive.
    QVERIFY(form.vehicles()->recordCount() != 3);

    // A single Ok answers the take-over question, and no other prompt may appear.
    m_dialogs->answerButton(DialogService::Button::Ok);
    trigger("LadenausDatenpfad1");
    QCOMPARE(m_dialogs->prompts().size(), 1);
    const QString question = m_dialogs->prompts().at(0).text;
    QVERIFY2(question.contains("Master.db aus „MASTER.DB“ (Zeichensatz 850): 3 Datensätze "
                               "gelesen, 3 übernommen."),
             qPrintable(question));
    QVERIFY(question.endsWith("Ihr bisheriger Inhalt geht dabei verloren."));
    QVERIFY(tablesAsAfterACommand(form));
    QCOMPARE(form.vehicles()->recordCount(), 3);
    form.vehicles()->first();
    // The first vehicle's Marke contains umlauts and must read back unchanged through the
    // character set named in the summary.
    QCOMPARE(form.vehicles()->asString("Marke"), QString("Müller Straße"));
    QCOMPARE(form.statusBar()->currentMessage(), ParadoxTakeOverCommand::doneText(5, archive));
}

void TestBackupWindow::takeOverThroughTheMenu() {
    TStammForm& form = *m_window->form;
    TempFolder old;
    QVERIFY(paradoxfx::writeOldFleet(old.path()));
    const Files before = tableFiles(m_window->folder.path());

    // Declined: nothing changes.
    m_dialogs->answerFile(old.filePath("KASSE.DB")).answerButton(DialogService::Button::Cancel);
    trigger("AlteTabellen1");
    QCOMPARE(tableFiles(m_window->folder.path()), before);

    // A damaged table: the summary as an error, nothing changes.
    QFile cash(old.filePath("KASSE.DB"));
    // Cutting KASSE.DB to 300 bytes makes it unreadable. Even though MASTER.DB is picked, the
    // summary reports Kasse.db, so the command also reads the other old tables in the picked
    // file's folder.
    QVERIFY(cash.resize(300));
    m_dialogs->answerFile(old.filePath("MASTER.DB")).answerButton(DialogService::Button::Ok);
    trigger("AlteTabellen1");
    QVERIFY(m_dialogs->messageTexts().last().contains("Kasse.db aus „KASSE.DB“: nicht lesbar"));
    QCOMPARE(tableFiles(m_window->folder.path()), before);
    QVERIFY(tablesAsAfterACommand(form));

    // Without KASSE.DB the take-over goes through, and the Ok confirms it.
    QVERIFY(QFile::remove(old.filePath("KASSE.DB")));
    m_dialogs->answerFile(old.filePath("MASTER.DB")).answerButton(DialogService::Button::Ok);
    trigger("AlteTabellen1");
    QCOMPARE(form.vehicles()->recordCount(), 3);
    QCOMPARE(form.refuellings()->recordCount(), 1); // the fuel rows of the first vehicle
    QVERIFY(tablesAsAfterACommand(form));
}

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
