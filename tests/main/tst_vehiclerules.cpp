// The rules around the vehicle records of the main window: the driver check
// after a save, the question before a deletion, the archive command and the
// deletion of appointments.
#include "components/widgets/DBGrid.h"
#include "components/widgets/DBNavigator.h"
#include "main/DriverSuitability.h"
#include "main/VehicleDeletion.h"
#include "store/EngineError.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;
using Button = DialogService::Button;
using Icon = DialogService::Icon;

namespace {

// Base vehicle for the driver-check rows; the person added in driverCheckAfterSave holds only
// "Klasse 2", so this "Klasse 3" vehicle is unsuitable for that driver, and the variants below
// drop the driver or lower the class to "Klasse 2".
const QVariantMap Lkw{{"Kennzeichen", "B-QV 1"}, {"Klasse", "Klasse 3"}, {"Fahrer", "Muster, Max"}};

// Links the appointment to a vehicle through the plate in "Fahrzeug" and always fills "Datum",
// which deletingAnAppointmentIgnoresAFailedSaveAndAsksFirst shows to be a required field.
void addAppointment(Table& appointments, const char* plate, const char* kind) {
    appendRecord(appointments, {{"Fahrzeug", plate}, {"Datum", QDate(1999, 3, 10)}, {"Art", kind}});
}

} // namespace

// Each test builds its own MainWindowFixture on empty tables, and every dialog goes to a scripted
// service, so each question the window asks needs an answer queued beforehand.
class TstVehicleRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void driverCheckAfterSave_data();
    void driverCheckAfterSave();
    void deletionAsks_data();
    void deletionAsks();
    void deletedVehicleLeavesItsRowsForTheNextWithItsPlate();
    void archiveMovesTheCurrentVehicleOnly();
    void archiveAsksNothingButTheNextDeletionAsks();
    void failedArchiveDoesNotSkipTheNextQuestion();
    void deletingAnAppointmentIgnoresAFailedSaveAndAsksFirst();
    void deletingOnNoAppointmentSaysSo();
    void windowCommandsReachTheRules();

private:
    // Replaced in init before every test function; cleanup reads it to check that the script was
    // used up.
    ScriptedDialogService* m_dialogs = nullptr;
};

// Qt Test calls init before every test function, so each test starts with a fresh script and no
// answers left from the one before.
void TstVehicleRules::init() {
    m_dialogs = &ScriptedDialogService::install();
}

// Fails the test if a queued answer was never asked for, which means the code asked fewer
// questions than scripted, or if a top-level window is still open.
void TstVehicleRules::cleanup() {
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    QVERIFY(expectNoTopLevelWindowsLeft());
}

// With the check off, no warning is expected whatever the driver; with it on, the message depends
// on the driver's classes.
void TstVehicleRules::driverCheckAfterSave_data() {
    QTest::addColumn<bool>("checkOn");
    QTest::addColumn<QVariantMap>("vehicle");
    QTest::addColumn<QStringList>("warnings");

    // Driver "Muster, Max" holds "Klasse 2" only, while the vehicle needs "Klasse 3", so one
    // warning is expected.
    QTest::newRow("unsuitable") << true << Lkw << QStringList{drivercheck::UnsuitableText};
    QTest::newRow("unsuitable, check off") << false << Lkw << QStringList{};
    QVariantMap noDriver = Lkw;
    noDriver.remove("Fahrer");
    QTest::newRow("no driver") << true << noDriver << QStringList{drivercheck::NoDriverText};
    QTest::newRow("no driver, check off") << false << noDriver << QStringList{};
    QVariantMap suitable = Lkw;
    suitable["Klasse"] = "Klasse 2";
    QTest::newRow("suitable") << true << suitable << QStringList{};
}

void TstVehicleRules::driverCheckAfterSave() {
    QFETCH(bool, checkOn);
    QFETCH(QVariantMap, vehicle);
    QFETCH(QStringList, warnings);

    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = checkOn;
    appendRecord(w.persons(), {{"Name", "Muster"}, {"Vorname", "Max"}, {"Klasse 2", true}});
    // Queues one Ok per expected warning; a row without warnings queues none, so any warning shown
    // there has no answer.
    for (qsizetype i = 0; i < warnings.size(); ++i)
        m_dialogs->answerButton(Button::Ok);

    appendRecord(w.vehicles(), vehicle);

    // Compared in order, so both the texts and the number of messages have to match the row.
    QCOMPARE(m_dialogs->messageTexts(), warnings);
    for (const auto& prompt : m_dialogs->prompts()) {
        QCOMPARE(prompt.icon, Icon::Warning);
        QCOMPARE(prompt.buttons, DialogService::Buttons::Ok);
    }
    // The check only warns: the vehicle is saved.
    QCOMPARE(w.openAlone("Master.db")->recordCount(), 1);
}

void TstVehicleRules::deletionAsks_data() {
    QTest::addColumn<Button>("answer");
    QTest::addColumn<QStringList>("platesLeft");
    QTest::newRow("OK") << Button::Ok << QStringList{"B-2"};
    QTest::newRow("Cancel") << Button::Cancel << QStringList{"A-1", "B-2"};
}

// The queued answer decides the outcome: Ok deletes the current vehicle A-1, and Cancel makes
// deleteRecord throw Abort and keeps both records.
void TstVehicleRules::deletionAsks() {
    QFETCH(Button, answer);
    QFETCH(QStringList, platesLeft);

    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    appendRecord(w.vehicles(), {{"Kennzeichen", "B-2"}});
    // Makes A-1 current, so an Ok leaves only "B-2".
    w.vehicles().first();
    m_dialogs->answerButton(answer);

    // Ok has to return normally and Cancel has to throw; each branch checks that its own answer
    // was the one given.
    try {
        w.vehicles().deleteRecord();
        QCOMPARE(answer, Button::Ok);
    } catch (const Abort&) {
        QCOMPARE(answer, Button::Cancel); // the silent cancel: no message follows
    }

    QCOMPARE(m_dialogs->prompts().size(), 1);
    const auto& question = m_dialogs->prompts().first();
    // The question breaks its lines with bare "\r" characters, and this exact text is what the
    // prompt has to show.
    QCOMPARE(question.text, QStringLiteral("Beim Löschen eines Datensatzes kann zu Problemen bei \r"
                                           "Abfragen und Auswertungen kommen.\r"
                                           "Soll die Löschung wirklich vorgenommen werden ?"));
    QCOMPARE(question.icon, Icon::Warning);
    QCOMPARE(question.buttons, DialogService::Buttons::OkCancel);
    // Reads the plates back from Master.db, so the check covers what reached the file rather than
    // only the window's view.
    QCOMPARE(columnValues(*w.openAlone("Master.db"), "Kennzeichen"), platesLeft);
}

// Deleting a vehicle hides its appointments, yet a new vehicle with the same plate shows the old
// "TÜV" row again, so the rows stay in the table and are matched by plate.
void TstVehicleRules::deletedVehicleLeavesItsRowsForTheNextWithItsPlate() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    addAppointment(w.appointments(), "A-1", "TÜV");
    m_dialogs->answerButton(Button::Ok);
    w.vehicles().deleteRecord();
    QCOMPARE(w.appointments().recordCount(), 0);

    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}, {"Marke", "Opel"}});
    QCOMPARE(columnValues(w.appointments(), "Art"), QStringList{"TÜV"});
}

// moveTo(1) selects the second record, B-2, so the archive receives B-2 and then A-1 in that
// order, Master.db keeps only C-3, "Marke" moves along, and Termine.DB keeps its one appointment.
void TstVehicleRules::archiveMovesTheCurrentVehicleOnly() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    for (const char* plate : {"A-1", "B-2", "C-3"})
        appendRecord(w.vehicles(), {{"Kennzeichen", plate}, {"Marke", "Opel"}});
    addAppointment(w.appointments(), "B-2", "TÜV");
    // Any dialog fails the test from here on; the clear() after the archive lifts this before the
    // checks and before cleanup.
    m_dialogs->failIfAsked("archiving asks nothing");

    w.vehicles().moveTo(1);
    w.form->TBLoeschenClick();
    w.vehicles().first();
    w.form->TBLoeschenClick();
    m_dialogs->clear();

    QCOMPARE(columnValues(*w.openAlone("Master.db"), "Kennzeichen"), QStringList{"C-3"});
    auto archive = w.openAlone("Archiv.db");
    QCOMPARE(columnValues(*archive, "Kennzeichen"), (QStringList{"B-2", "A-1"}));
    archive->first();
    QCOMPARE(archive->asString("Marke"), QStringLiteral("Opel"));
    // The appointments stay behind.
    QCOMPARE(w.openAlone("Termine.DB")->recordCount(), 1);
}

// After archiving A-1, deleting B-2 must still ask; Cancel throws Abort and leaves one record.
void TstVehicleRules::archiveAsksNothingButTheNextDeletionAsks() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    for (const char* plate : {"A-1", "B-2"})
        appendRecord(w.vehicles(), {{"Kennzeichen", plate}});
    w.vehicles().first();
    m_dialogs->failIfAsked("archiving asks nothing");
    w.form->TBLoeschenClick();
    m_dialogs->clear();

    m_dialogs->answerButton(Button::Cancel);
    QVERIFY_THROWS_EXCEPTION(Abort, w.vehicles().deleteRecord());
    QCOMPARE(m_dialogs->messageTexts(), QStringList{VehicleDeleteQuestion});
    QCOMPARE(w.vehicles().recordCount(), 1);
}

// With no vehicle, the archive command fails without a message, and skipsDeleteConfirmation has to
// be false afterwards, so the next deletion still asks.
void TstVehicleRules::failedArchiveDoesNotSkipTheNextQuestion() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    // Nothing to archive: the command fails without a word.
    m_dialogs->failIfAsked("a failed archive says nothing");
    w.form->TBLoeschenClick();
    m_dialogs->clear();
    QVERIFY(!w.form->skipsDeleteConfirmation());

    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    m_dialogs->answerButton(Button::Cancel);
    QVERIFY_THROWS_EXCEPTION(Abort, w.vehicles().deleteRecord());
    QCOMPARE(m_dialogs->messageTexts(), QStringList{VehicleDeleteQuestion});
}

// The last appointment, "AU", gets an empty required date, so its pending change cannot be saved;
// the delete command drops that change without a message, asks once, and Yes deletes "AU" and
// keeps "TÜV".
void TstVehicleRules::deletingAnAppointmentIgnoresAFailedSaveAndAsksFirst() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    addAppointment(w.appointments(), "A-1", "TÜV");
    addAppointment(w.appointments(), "A-1", "AU");
    // A pending change that cannot be saved: the date is required.
    w.appointments().last();
    w.appointments().edit();
    w.appointments().setValue("Datum", QVariant());
    m_dialogs->answerButton(Button::Yes); // "Termin löschen?" naming the appointment

    // Exactly one prompt is expected: the question itself, which starts with "Termin löschen?" and
    // names plate A-1; the failed save shows nothing.
    w.form->Lschen1Click();
    QCOMPARE(m_dialogs->prompts().size(), 1);
    QVERIFY(m_dialogs->messageTexts().at(0).startsWith("Termin löschen?"));
    QVERIFY(m_dialogs->messageTexts().at(0).contains("A-1"));
    m_dialogs->clear();

    QVERIFY(!w.appointments().isEditing());
    QCOMPARE(columnValues(*w.openAlone("Termine.DB"), "Art"), QStringList{"TÜV"});
}

// The vehicle has no appointment, so the command shows an information message answered with Ok and
// leaves the vehicle in Master.db.
void TstVehicleRules::deletingOnNoAppointmentSaysSo() {
    MainWindowFixture w(StartUpOnEmptyTables);
    appendRecord(w.persons(), {{"Name", "Muster"}, {"Vorname", "Max"}});
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    m_dialogs->answerButton(Button::Ok);

    w.form->Lschen1Click();

    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{"Dieses Fahrzeug hat keinen Termin, der gelöscht werden könnte."});
    QCOMPARE(m_dialogs->prompts().first().icon, Icon::Information);
    QCOMPARE(w.openAlone("Master.db")->recordCount(), 1);
}

// The context menu of the window and of the cash-book grid, the archive
// button and the vehicle navigator's delete button.
void TstVehicleRules::windowCommandsReachTheRules() {
    MainWindowFixture w(StartUpOnEmptyTables);
    QVERIFY(w.expose());
    w.form->settings().driverCheck = false;
    for (const char* plate : {"A-1", "B-2", "C-3"})
        appendRecord(w.vehicles(), {{"Kennzeichen", plate}});
    w.vehicles().first();
    addAppointment(w.appointments(), "A-1", "TÜV");
    addAppointment(w.appointments(), "A-1", "AU");
    // Finds the delete entry by its object name "Lschen1" among the widget's actions and returns
    // nullptr when it is absent.
    auto deleteEntry = [](QWidget* owner) {
        for (QAction* action : owner->actions()) {
            if (action->objectName() == QLatin1String("Lschen1"))
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    // The same command sits on the cash-book grid "DBGKasse" and on the central widget, and both
    // entries have to exist.
    QAction* overGrid = deleteEntry(child<DBGrid>(w.form, "DBGKasse"));
    QAction* overWindow = deleteEntry(w.form->centralWidget());
    QVERIFY(overGrid && overWindow);
    // The entry says what it deletes, and asks first.
    QCOMPARE(overGrid->text().remove(QLatin1Char('&')), QStringLiteral("Termin löschen"));

    // Two Yes answers are queued, one for each trigger; each trigger deletes one of A-1's two
    // appointments, so the count goes from 2 to 1 to 0.
    m_dialogs->answerButton(Button::Yes).answerButton(Button::Yes);
    overGrid->trigger();
    QCOMPARE(w.appointments().recordCount(), 1);
    overWindow->trigger();
    QCOMPARE(w.appointments().recordCount(), 0);
    m_dialogs->clear();

    m_dialogs->failIfAsked("archiving asks nothing");
    // A-1 is still current after first(), so clicking the archive button moves A-1 to Archiv.db
    // without asking anything.
    QVERIFY(click(w.form.get(), "TBLoeschen"));
    m_dialogs->clear();
    QCOMPARE(columnValues(*w.openAlone("Archiv.db"), "Kennzeichen"), QStringList{"A-1"});

    // Cancel answers the navigator's delete question, which should leave B-2 and C-3 in Master.db
    // and show nothing else.
    m_dialogs->answerButton(Button::Cancel);
    auto* navigator = child<DBNavigator>(w.form.get(), "DBNavigator1");
    QVERIFY(navigator);
    navigator->clickButton(DBNavigator::Delete);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{VehicleDeleteQuestion});
    QCOMPARE(m_dialogs->prompts().size(), 1); // the cancel is silent
    QCOMPARE(columnValues(*w.openAlone("Master.db"), "Kennzeichen"), (QStringList{"B-2", "C-3"}));
}

QTEST_MAIN(TstVehicleRules)
#include "tst_vehiclerules.moc"
