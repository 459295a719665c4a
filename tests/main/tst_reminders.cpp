// The reminders at start-up as the main window runs them: the two boxes, the
// two warnings, the links of the tables afterwards, and the settlement.
#include "components/Clock.h"
#include "main/DueDates.h"

#include "MainWindowFixture.h"

#include <QTest>

using namespace qv;
using namespace qv::test;
using Button = DialogService::Button;
using Icon = DialogService::Icon;

namespace {

// Parses day-first text such as "10.03.1999" with the fixed format "dd.MM.yyyy"; a string in
// another layout gives an invalid QDate.
QDate d(const char* german) {
    return QDate::fromString(QString::fromLatin1(german), QStringLiteral("dd.MM.yyyy"));
}

// QString::split on an empty text yields one empty entry, so an empty box is mapped to an empty
// list. That keeps a size check of 0 meaningful.
QStringList boxLines(const QTextEdit* box) {
    const QString text = box->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void addAppointment(Table& appointments, const char* plate, const QDate& date, const char* kind) {
    appendRecord(appointments, {{"Fahrzeug", plate}, {"Datum", date}, {"Art", kind}});
}

} // namespace

class TstReminders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxesAndWarningsAtStart();
    void warningsFollowTheSettings_data();
    void warningsFollowTheSettings();
    void startUpGoesOnPastARowWithoutDate();
    void settlementAtStartBooksOnce();
    void remindersRunOnceWhenTheWindowIsFirstShown();

private:
    // Installed fresh in each init; every answer a test queues must be consumed by the end, which
    // cleanup checks.
    ScriptedDialogService* m_dialogs = nullptr;
};

void TstReminders::init() {
    m_dialogs = &ScriptedDialogService::install();
    // Fixing today at 10.03.1999 makes the outcome of every date below stable. In these
    // expectations every March date lands in RichEdit1 and every April date in RichEdit2.
    Clock::setToday(d("10.03.1999"));
}

void TstReminders::cleanup() {
    // The clock is reset before the checks, because a failing QVERIFY returns at once and would
    // otherwise leave the fixed date behind for the next test.
    Clock::reset();
    QVERIFY(m_dialogs->expectAllAnswersUsed());
    QVERIFY(expectNoTopLevelWindowsLeft());
}

void TstReminders::boxesAndWarningsAtStart() {
    MainWindowFixture w(StartUpOnEmptyTables);
    // With the driver check off, the two scripted Ok answers are expected to meet only the two
    // warnings.
    w.form->settings().driverCheck = false;
    for (const char* plate : {"A-1", "B-2"})
        appendRecord(w.vehicles(), {{"Kennzeichen", plate}});
    addAppointment(w.appointments(), "B-2", d("10.03.1999"), "TÜV");
    // The markup in the kind is expected back verbatim in the box, so the kind text goes in as
    // plain text.
    addAppointment(w.appointments(), "B-2", d("15.03.1999"), "<b>AU</b>");
    addAppointment(w.appointments(), "A-1", d("10.03.1999"), "Wäsche");
    addAppointment(w.appointments(), "A-1", d("02.04.1999"), "Inspektion");
    // Tax and insurance of the vehicle that is not current at start.
    appendRecord(*w.openAlone("Steuer.db"), {{"Kennzeichen", "B-2"},
                                             {"STErinnerung", true},
                                             {"Steuerdatum", d("31.03.1999")},
                                             {"VErinnerung", true},
                                             {"VDatum", d("01.04.1999")}});
    // A-1 was appended first, so first() makes it the current vehicle before the check.
    w.vehicles().first();
    // Text already in the box stays on top, so the reminder lines are added below it rather than
    // replacing it.
    child<QTextEdit>(w.form, "RichEdit1")->setPlainText("vom Benutzer");
    // Two Ok answers, one for each warning the check is expected to raise.
    m_dialogs->answerButton(Button::Ok).answerButton(Button::Ok);

    w.form->CheckDueDates();

    // On the same date, A-1's line comes before B-2's, although B-2's appointments were added
    // first.
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit1")),
             (QStringList{"vom Benutzer", "A-1  muß am 10.03.1999 zum/zur Wäsche",
                          "B-2  muß am 10.03.1999 zum/zur TÜV",
                          "B-2  muß am 15.03.1999 zum/zur <b>AU</b>",
                          "Die Steuern für B-2  wird am 31.03.1999 fällig. "}));
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit2")),
             (QStringList{"A-1  muß am 02.04.1999 zum/zur Inspektion",
                          "Die Versicherung für B-2  wird am 01.04.1999 fällig. "}));
    // The today warning comes before the five-day warning.
    QCOMPARE(m_dialogs->messageTexts(),
             (QStringList{duedates::TodayWarning, duedates::FiveDaysWarning}));
    for (const auto& prompt : m_dialogs->prompts())
        QCOMPARE(prompt.icon, Icon::Information);

    // Afterwards the detail tables follow the current vehicle again.
    QCOMPARE(w.vehicles().asString("Kennzeichen"), QStringLiteral("A-1"));
    QCOMPARE(columnValues(w.appointments(), "Art"), (QStringList{"Wäsche", "Inspektion"}));
    QCOMPARE(w.form->taxes()->recordCount(), 0);
    w.vehicles().next();
    QCOMPARE(w.appointments().recordCount(), 2);
    QCOMPARE(w.form->taxes()->recordCount(), 1);
}

// time1 drives the five-day warning and time2 the today warning, as the "five days only" and
// "today only" rows show.
void TstReminders::warningsFollowTheSettings_data() {
    QTest::addColumn<bool>("time1");
    QTest::addColumn<bool>("time2");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("both") << true << true
                          << QStringList{duedates::TodayWarning, duedates::FiveDaysWarning};
    QTest::newRow("five days only") << true << false << QStringList{duedates::FiveDaysWarning};
    QTest::newRow("today only") << false << true << QStringList{duedates::TodayWarning};
    QTest::newRow("none") << false << false << QStringList{};
}

void TstReminders::warningsFollowTheSettings() {
    QFETCH(bool, time1);
    QFETCH(bool, time2);
    QFETCH(QStringList, warnings);
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().time1 = time1;
    w.form->settings().time2 = time2;
    for (const QDate& date : {d("10.03.1999"), d("10.03.1999"), d("15.03.1999")})
        addAppointment(w.appointments(), "A-1", date, "TÜV");
    // Exactly one Ok per expected warning, so a leftover answer fails cleanup.
    for (qsizetype i = 0; i < warnings.size(); ++i)
        m_dialogs->answerButton(Button::Ok);

    w.form->CheckDueDates();

    QCOMPARE(m_dialogs->messageTexts(), warnings);
    // The box gets its three lines whatever the settings; the flags change only which messages
    // appear.
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit1")).size(), 3);
}

// A tax reminder with no date must not stop the run: A-1 gets a date-missing line, and B-2's
// insurance line still follows.
void TstReminders::startUpGoesOnPastARowWithoutDate() {
    MainWindowFixture w(StartUpOnEmptyTables);
    auto taxes = w.openAlone("Steuer.db");
    appendRecord(*taxes, {{"Kennzeichen", "A-1"}, {"STErinnerung", true}});
    appendRecord(*taxes,
                 {{"Kennzeichen", "B-2"}, {"VErinnerung", true}, {"VDatum", d("20.03.1999")}});
    // The separate handle on Steuer.db is dropped before the check reads that table.
    taxes.reset();

    w.form->CheckDueDates(); // no message

    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit1")),
             (QStringList{duedates::taxDateMissingLine("A-1"),
                          duedates::insuranceLine("B-2", d("20.03.1999"))}));
}

// A tax date already past with STAuto set books one cash entry, "Kfz Steuer" on 01.03.1999 for
// 250. It then moves the due date a year on, to 01.03.2000.
void TstReminders::settlementAtStartBooksOnce() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    appendRecord(*w.openAlone("Steuer.db"), {{"Kennzeichen", "A-1"},
                                             {"STErinnerung", true},
                                             {"STAuto", true},
                                             {"Steuerdatum", d("01.03.1999")},
                                             {"STBetrag", 250}});
    w.vehicles().first();

    w.form->CheckDueDates();
    QCOMPARE(w.form->taxes()->asString("Steuerdatum"), QStringLiteral("01.03.2000"));
    QCOMPARE(columnValues(*w.form->cashBook(), "Art"), QStringList{"Kfz Steuer"});
    w.form->cashBook()->first();
    QCOMPARE(w.form->cashBook()->asString("Datum"), QStringLiteral("01.03.1999"));
    QCOMPARE(w.form->cashBook()->asFloat("Betrag"), 250.0);

    // The next start finds the date in the future.
    w.form->CheckDueDates();
    // On the second run 01.03.2000 is after today, so nothing more is booked.
    QCOMPARE(w.form->cashBook()->recordCount(), 1);
    // Opening Kasse.db on its own also shows one record, so the booking reached the stored table.
    QCOMPARE(w.openAlone("Kasse.db")->recordCount(), 1);
}

// Showing the window runs the check. 06.04 is far from today, so only the today warning is raised
// and answered.
void TstReminders::remindersRunOnceWhenTheWindowIsFirstShown() {
    MainWindowFixture w(StartUpOnEmptyTables);
    w.form->settings().driverCheck = false;
    appendRecord(w.vehicles(), {{"Kennzeichen", "A-1"}});
    addAppointment(w.appointments(), "A-1", d("10.03.1999"), "TÜV");
    addAppointment(w.appointments(), "A-1", d("06.04.1999"), "AU");
    m_dialogs->answerButton(Button::Ok);

    QVERIFY(w.expose());
    QCOMPARE(m_dialogs->messageTexts(), QStringList{duedates::TodayWarning});
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit1")),
             QStringList{"A-1  muß am 10.03.1999 zum/zur TÜV"});
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit2")),
             QStringList{"A-1  muß am 06.04.1999 zum/zur AU"});

    w.form->hide();
    // From here on, any prompt fails the test, since a second showing must not run the reminders
    // again.
    m_dialogs->failIfAsked("the reminders run once per program run");
    QVERIFY(w.expose());
    m_dialogs->clear();
    // The box still holds one line, so the second showing did not append the reminders again.
    QCOMPARE(boxLines(child<QTextEdit>(w.form, "RichEdit1")).size(), 1);
    w.form->hide();
}

QTEST_MAIN(TstReminders)
#include "tst_reminders.moc"
