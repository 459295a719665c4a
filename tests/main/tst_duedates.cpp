// The start-up reminder pass: lines of the two boxes, the two warnings, and
// the automatic settlement of tax and insurance payments.
#include "main/AutoSettlement.h"
#include "main/DueDates.h"
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"
#include "store/TableFiles.h"

#include "support/TestSupport.h"

#include <QTest>

using namespace qv;
using qv::test::appendRecord;
using qv::test::TempFolder;

namespace {

// Test dates are written day.month.year. Text in any other form gives an invalid QDate.
QDate d(const char* german) {
    return QDate::fromString(QString::fromLatin1(german), QStringLiteral("dd.MM.yyyy"));
}

// Holds a temporary folder filled with every table. Each helper opens a new Table and lets it go
// when done, so every read sees what earlier steps wrote to the files.
struct Tables {
    TempFolder folder;
    Tables() { folder.withTables(); }
    QString path() const { return folder.path(); }

    // The caller owns the opened table; when the returned pointer goes out of scope, the table is
    // destroyed.
    std::unique_ptr<Table> open(const char* name) const {
        auto table = std::make_unique<Table>(path(), QString::fromLatin1(name));
        table->open();
        return table;
    }
    // The table lives only for the one append, so no handle stays open between the steps of a
    // test.
    void add(const char* name, const QVariantMap& values) const {
        appendRecord(*open(name), values);
    }

    // The appointments part of a start-up pass, read as the main window reads them.
    DueDateReport scanDue(const QDate& today, const ReminderOptions& options = {}) const {
        // The same SQL that selects the due appointments for today feeds scanAppointments, which
        // adds lines to the two boxes and sets the warning flags on the report.
        Query due;
        due.setFolder(path());
        due.setSql(dueAppointmentsSql(today));
        due.open();
        DueDateReport report;
        scanAppointments(due, today, options, report);
        return report;
    }

    // One start-up pass over the tax table: scan, then book what is due.
    DueDateReport startUp(const QDate& today) const {
        DueDateReport report;
        {
            // The block ends the tax table before any booking. bookSettlement is given only the
            // folder path and works on the files while this handle no longer exists.
            auto taxes = open("Steuer.db");
            scanTaxes(*taxes, today, report);
        }
        // Each settlement the scan planned is booked in turn. The report still carries them, so
        // tests can count them or book one again.
        for (const Settlement& s : report.settlements)
            bookSettlement(path(), s);
        return report;
    }

    // Gives one "|"-joined string per cash row in the order the table is read. The expected lists
    // in the settlement tests are written in this form.
    QStringList cashRows() const {
        QStringList rows;
        auto cash = open("Kasse.db");
        for (cash->first(); !cash->eof(); cash->next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(cash->asString("Nummer"), cash->asString("Fahrzeug"),
                             cash->asString("Datum"), cash->asString("Art"),
                             cash->asString("Betrag"));
        return rows;
    }

    // Reads a field of the first tax row only, so the tests that use it keep a single tax row.
    QString taxValue(const char* field) const {
        auto taxes = open("Steuer.db");
        taxes->first();
        return taxes->asString(QString::fromLatin1(field));
    }
};

} // namespace

class TstDueDates : public QObject {
    Q_OBJECT

private slots:
    void lineFormats();
    void appointments_data();
    void appointments();
    void severalAppointmentsTodayWarnOnce();
    void unreadableAppointmentDateIsSkipped();
    void taxRowsOfEveryVehicleAreListed();
    void tickedRowWithoutDateIsListedAsMissing();
    void plannedSettlements_data();
    void plannedSettlements();
    void settlementBooksOnceAndMovesTheDate_data();
    void settlementBooksOnceAndMovesTheDate();
    void futureDateBooksNothing();
    void unknownPaymentModeBooksNothing_data();
    void unknownPaymentModeBooksNothing();
    void dateFarBackIsListedNotBooked();
    void plateWithoutVehicleBooksNothing();
    void failedBookingLeavesTheDueDate();
};

// The two blanks after the plate belong to the expected texts, as does the trailing blank after
// "fällig.", and must be kept exactly.
void TstDueDates::lineFormats() {
    QCOMPARE(duedates::appointmentLine("B-QV 1", d("10.03.1999"), "TÜV"),
             QStringLiteral("B-QV 1  muß am 10.03.1999 zum/zur TÜV"));
    QCOMPARE(duedates::taxLine("B-QV 1", d("01.04.1999")),
             QStringLiteral("Die Steuern für B-QV 1  wird am 01.04.1999 fällig. "));
    QCOMPARE(duedates::insuranceLine("B-QV 1", d("05.03.1999")),
             QStringLiteral("Die Versicherung für B-QV 1  wird am 05.03.1999 fällig. "));
}

void TstDueDates::appointments_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("date");
    // The two reminder options work apart from the boxes. Per the rows below, time2 gates the
    // warning for today and time1 gates the five-day warning.
    QTest::addColumn<bool>("time1");
    QTest::addColumn<bool>("time2");
    QTest::addColumn<int>("box"); // 0 none, 1 upper, 2 lower
    QTest::addColumn<bool>("dueToday");
    QTest::addColumn<bool>("dueInFiveDays");

    // Most rows use 10 March 1999 as today.
    const QDate march10 = d("10.03.1999");
    // An appointment due today goes to the upper box and sets dueToday. With time2 off, the line
    // still shows but the warning is gone.
    QTest::newRow("today") << march10 << march10 << true << true << 1 << true << false;
    QTest::newRow("today, Time2 off") << march10 << march10 << true << false << 1 << false << false;
    QTest::newRow("in five days") << march10 << d("15.03.1999") << true << true << 1 << false
                                  << true;
    QTest::newRow("in five days, Time1 off")
        << march10 << d("15.03.1999") << false << true << 1 << false << false;
    // Only a date exactly five days ahead warns. 14 March is four days ahead, so it is listed but
    // gives no warning.
    QTest::newRow("in four days") << march10 << d("14.03.1999") << true << true << 1 << false
                                  << false;
    // Earlier days of the current month, even ones already past, are still listed in the upper
    // box.
    QTest::newRow("earlier this month")
        << march10 << d("01.03.1999") << true << true << 1 << false << false;
    // The box depends on the month, and the warning on the count of days. 29 March plus 5 days is
    // 3 April, which goes to the lower box with the five-day warning, while 4 April, six days
    // ahead, is only listed.
    QTest::newRow("fifth day in the next month")
        << d("29.03.1999") << d("03.04.1999") << true << true << 2 << false << true;
    QTest::newRow("next month, not five days")
        << d("29.03.1999") << d("04.04.1999") << true << true << 2 << false << false;
    // After December the next month is January of the following year, so 5 January 2000 seen on 15
    // December lands in the lower box.
    QTest::newRow("January of the next year")
        << d("15.12.1999") << d("05.01.2000") << true << true << 2 << false << false;
    // 27 December 1999 plus 5 days is 1 January 2000, so the five-day warning also works across
    // the turn of the year.
    QTest::newRow("fifth day in the next year")
        << d("27.12.1999") << d("01.01.2000") << true << true << 2 << false << true;
    // Month and year must both match this or the next month. Two months ahead, the same month a
    // year away and the month before all land in neither box.
    QTest::newRow("in two months")
        << march10 << d("10.05.1999") << true << true << 0 << false << false;
    QTest::newRow("same month a year ago")
        << march10 << d("10.03.1998") << true << true << 0 << false << false;
    QTest::newRow("same month a year ahead")
        << march10 << d("10.03.2000") << true << true << 0 << false << false;
    QTest::newRow("last month") << march10 << d("28.02.1999") << true << true << 0 << false
                                << false;
}

void TstDueDates::appointments() {
    QFETCH(QDate, today);
    QFETCH(QDate, date);
    QFETCH(bool, time1);
    QFETCH(bool, time2);
    QFETCH(int, box);
    QFETCH(bool, dueToday);
    QFETCH(bool, dueInFiveDays);

    Tables t;
    t.add("Termine.DB", {{"Fahrzeug", "B-QV 1"}, {"Datum", date}, {"Art", "TÜV"}});
    const DueDateReport report = t.scanDue(today, ReminderOptions{time1, time2});

    const QStringList line{duedates::appointmentLine("B-QV 1", date, "TÜV")};
    // The line appears in at most one box; the other box must stay empty.
    QCOMPARE(report.thisMonth, box == 1 ? line : QStringList());
    QCOMPARE(report.nextMonth, box == 2 ? line : QStringList());
    QCOMPARE(report.dueToday, dueToday);
    QCOMPARE(report.dueInFiveDays, dueInFiveDays);
}

void TstDueDates::severalAppointmentsTodayWarnOnce() {
    Tables t;
    const QDate today = d("10.03.1999");
    const QDate inFive = today.addDays(5);
    // One appointment is five days ahead. Four more are today and are entered out of plate order.
    t.add("Termine.DB", {{"Fahrzeug", "A-1"}, {"Datum", inFive}, {"Art", "TÜV"}});
    for (const char* plate : {"Ö-1", "C-3", "A-1", "B-2"})
        t.add("Termine.DB", {{"Fahrzeug", plate}, {"Datum", today}, {"Art", "Wäsche"}});
    const DueDateReport report = t.scanDue(today);

    // In the order of the plates (German rules), then as entered.
    QCOMPARE(report.thisMonth, (QStringList{duedates::appointmentLine("A-1", inFive, "TÜV"),
                                            duedates::appointmentLine("A-1", today, "Wäsche"),
                                            duedates::appointmentLine("B-2", today, "Wäsche"),
                                            duedates::appointmentLine("C-3", today, "Wäsche"),
                                            duedates::appointmentLine("Ö-1", today, "Wäsche")}));
    // Four appointments today give only one today warning, and warnings() puts it before the
    // five-day warning.
    QCOMPARE(report.warnings(), (QStringList{duedates::TodayWarning, duedates::FiveDaysWarning}));
}

void TstDueDates::unreadableAppointmentDateIsSkipped() {
    Tables t;
    t.add("Termine.DB", {{"Fahrzeug", "A-1"}, {"Datum", d("10.03.1999")}, {"Art", "TÜV"}});
    t.add("Termine.DB", {{"Fahrzeug", "B-2"}, {"Datum", d("11.03.1999")}, {"Art", "AU"}});
    {
        // SQL writes text that is not a date straight into the date column, past the typed fields
        // of Table. The connection ends with the block, before the scan opens the table.
        Connection raw(tablefiles::locate(t.path(), "Termine.DB"));
        raw.exec("UPDATE Termine SET Datum = 'irgendwann' WHERE Fahrzeug = 'A-1'");
    }
    // The row with the unreadable date is dropped without an error and does not set dueToday,
    // although its date had been today. The other row is still listed.
    const DueDateReport report = t.scanDue(d("10.03.1999"));
    QCOMPARE(report.thisMonth,
             QStringList{duedates::appointmentLine("B-2", d("11.03.1999"), "AU")});
    QVERIFY(!report.dueToday);
}

void TstDueDates::taxRowsOfEveryVehicleAreListed() {
    Tables t;
    // For A-1, the tax falls due this month and the insurance next month, and both reminders are
    // ticked.
    t.add("Steuer.db", {{"Kennzeichen", "A-1"},
                        {"STErinnerung", true},
                        {"Steuerdatum", d("20.03.1999")},
                        {"VErinnerung", true},
                        {"VDatum", d("02.04.1999")}});
    t.add("Steuer.db",
          {{"Kennzeichen", "B-2"}, {"STErinnerung", true}, {"Steuerdatum", d("01.04.1999")}});
    // Reminder not ticked: not listed.
    t.add("Steuer.db",
          {{"Kennzeichen", "C-3"}, {"STErinnerung", false}, {"Steuerdatum", d("11.03.1999")}});
    // startUp also plans settlements, but none are planned here because no row asks for automatic
    // payment.
    const DueDateReport report = t.startUp(d("10.03.1999"));
    QCOMPARE(report.thisMonth, QStringList{duedates::taxLine("A-1", d("20.03.1999"))});
    // Lines follow the rows as they are read, with the tax line before the insurance line within a
    // row.
    QCOMPARE(report.nextMonth, (QStringList{duedates::insuranceLine("A-1", d("02.04.1999")),
                                            duedates::taxLine("B-2", d("01.04.1999"))}));
    QVERIFY(report.settlements.isEmpty());
}

void TstDueDates::tickedRowWithoutDateIsListedAsMissing() {
    Tables t;
    // Both reminders are ticked, but neither date is filled in.
    t.add("Steuer.db", {{"Kennzeichen", "A-1"}, {"STErinnerung", true}, {"VErinnerung", true}});
    t.add("Steuer.db",
          {{"Kennzeichen", "B-2"}, {"STErinnerung", true}, {"Steuerdatum", d("12.03.1999")}});
    // A ticked reminder without a date is not skipped. It gives a "date missing" line in the upper
    // box, for the tax first and then for the insurance.
    const DueDateReport report = t.startUp(d("10.03.1999"));
    QCOMPARE(report.thisMonth, (QStringList{duedates::taxDateMissingLine("A-1"),
                                            duedates::insuranceDateMissingLine("A-1"),
                                            duedates::taxLine("B-2", d("12.03.1999"))}));
}

void TstDueDates::plannedSettlements_data() {
    // The interval is given in months. "due" is the stored due date, "bookings" lists every date
    // that gets booked, and "next" is the new due date. Today is fixed at 10 March 1999 in the
    // test below.
    QTest::addColumn<int>("interval");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QList<QDate>>("bookings");
    QTest::addColumn<QDate>("next");

    // A date due today counts as due: it is booked once and moves twelve months on.
    QTest::newRow("yearly, due today")
        << 12 << d("10.03.1999") << QList<QDate>{d("10.03.1999")} << d("10.03.2000");
    // A due date after today books nothing and keeps its date.
    QTest::newRow("yearly, due tomorrow")
        << 12 << d("11.03.1999") << QList<QDate>{} << d("11.03.1999");
    // Every missed period is booked. 1.1.1998 and 1.1.1999 both lie on or before today, and
    // 1.1.2000 is the first date after it.
    QTest::newRow("yearly, two years behind")
        << 12 << d("01.01.1998") << QList<QDate>{d("01.01.1998"), d("01.01.1999")}
        << d("01.01.2000");
    // 1.10.1998 plus 6 months gives 1.4.1999, which is already after today, so only one booking is
    // made.
    QTest::newRow("half-yearly") << 6 << d("01.10.1998") << QList<QDate>{d("01.10.1998")}
                                 << d("01.04.1999");
    // 15.12.1998 plus 3 months crosses the year to 15.3.1999, five days after today.
    QTest::newRow("quarterly across the year")
        << 3 << d("15.12.1998") << QList<QDate>{d("15.12.1998")} << d("15.03.1999");
    // The steps count from the original day. 31 January plus one month is 28 February, but the
    // next step gives 31 March, not 28 March, so a day clipped at a short month does not carry
    // forward.
    QTest::newRow("monthly on the 31st keeps the month's end")
        << 1 << d("31.01.1999") << QList<QDate>{d("31.01.1999"), d("28.02.1999")}
        << d("31.03.1999");
}

void TstDueDates::plannedSettlements() {
    QFETCH(int, interval);
    QFETCH(QDate, due);
    QFETCH(QList<QDate>, bookings);
    QFETCH(QDate, next);
    // planSettlement gets no folder, only dates and an interval, so the plan is checked without
    // any tables.
    const Settlement plan =
        planSettlement(Settlement::Kind::Insurance, due, interval, d("10.03.1999"));
    QCOMPARE(plan.bookings, bookings);
    QCOMPARE(plan.nextDueDate, next);
}

void TstDueDates::settlementBooksOnceAndMovesTheDate_data() {
    QTest::addColumn<QVariantMap>("taxRow");
    QTest::addColumn<QString>("dateField");
    QTest::addColumn<QString>("movedTo");
    QTest::addColumn<QStringList>("booked");

    // STAuto settles the tax only. Just the tax amount of 300 is booked, as "Kfz Steuer", although
    // an insurance amount is present too. The date then moves one year on.
    QTest::newRow("tax") << QVariantMap{{"STAuto", true},
                                        {"Steuerdatum", d("01.03.1999")},
                                        {"STBetrag", 300},
                                        {"VBetrag", 900}}
                         << "Steuerdatum"
                         << "01.03.2000" << QStringList{"7|B-QV 1|01.03.1999|Kfz Steuer|300"};
    // With "Quartal" the insurance moves by three months, from 10.03 to 10.06, after one booking
    // of 900.
    QTest::newRow("insurance, quarterly")
        << QVariantMap{{"VAuto", true},
                       {"VModus", "Quartal"},
                       {"VDatum", d("10.03.1999")},
                       {"STBetrag", 300},
                       {"VBetrag", 900}}
        << "VDatum"
        << "10.06.1999" << QStringList{"7|B-QV 1|10.03.1999|Versicherung|900"};
    // With "Monatlich" and two months behind, both 5 February and 5 March are booked, and the next
    // due date becomes 5 April.
    QTest::newRow("insurance, monthly, two behind")
        << QVariantMap{{"VAuto", true},
                       {"VModus", "Monatlich"},
                       {"VDatum", d("05.02.1999")},
                       {"VBetrag", 75}}
        << "VDatum"
        << "05.04.1999"
        << QStringList{"7|B-QV 1|05.02.1999|Versicherung|75",
                       "7|B-QV 1|05.03.1999|Versicherung|75"};
}

void TstDueDates::settlementBooksOnceAndMovesTheDate() {
    QFETCH(QVariantMap, taxRow);
    QFETCH(QString, dateField);
    QFETCH(QString, movedTo);
    QFETCH(QStringList, booked);

    Tables t;
    // The vehicle's number is what the cash book links on: make it differ
    // from the first number.
    for (int i = 1; i <= 6; ++i)
        t.add("Master.db", {{"Kennzeichen", QStringLiteral("X-%1").arg(i)}});
    // The vehicle is the seventh row, and the expected cash rows link on it with number 7.
    t.add("Master.db", {{"Kennzeichen", "B-QV 1"}});
    taxRow.insert("Kennzeichen", "B-QV 1");
    t.add("Steuer.db", taxRow);

    // The first start-up plans one settlement, books it and moves the due date past today.
    const DueDateReport first = t.startUp(d("10.03.1999"));
    QCOMPARE(first.settlements.size(), 1);
    QCOMPARE(t.cashRows(), booked);
    QCOMPARE(t.taxValue(dateField.toLatin1().constData()), movedTo);

    // A second start-up on the same day finds the date already moved. Nothing is planned, and the
    // cash book stays the same.
    const DueDateReport second = t.startUp(d("10.03.1999"));
    QVERIFY(second.settlements.isEmpty());
    QCOMPARE(t.cashRows(), booked);

    // A plan made before the first booking finds the row settled already.
    QCOMPARE(bookSettlement(t.path(), first.settlements.first()), BookingResult::AlreadySettled);
    // That refused booking adds no duplicate cash row.
    QCOMPARE(t.cashRows(), booked);
}

void TstDueDates::futureDateBooksNothing() {
    Tables t;
    t.add("Master.db", {{"Kennzeichen", "B-QV 1"}});
    // The tax is due tomorrow and the insurance at the end of the year, both set to automatic
    // payment.
    t.add("Steuer.db", {{"Kennzeichen", "B-QV 1"},
                        {"STAuto", true},
                        {"Steuerdatum", d("11.03.1999")},
                        {"VAuto", true},
                        {"VModus", "Jährlich"},
                        {"VDatum", d("31.12.1999")}});
    // Two start-ups on the same day neither book nor move a date that has not yet come.
    for (int start = 0; start < 2; ++start)
        QVERIFY(t.startUp(d("10.03.1999")).settlements.isEmpty());
    QVERIFY(t.cashRows().isEmpty());
    QCOMPARE(t.taxValue("Steuerdatum"), QStringLiteral("11.03.1999"));
}

void TstDueDates::unknownPaymentModeBooksNothing_data() {
    QTest::addColumn<QString>("mode");
    // Both an empty mode and a text the code does not know count as no usable payment mode.
    QTest::newRow("kein Zahlungsmodus") << QString();
    QTest::newRow("unbekannter Zahlungsmodus") << QStringLiteral("wöchentlich");
}

// An overdue insurance to settle automatically without a payment mode books
// nothing, and says so in the upper reminder box.
void TstDueDates::unknownPaymentModeBooksNothing() {
    QFETCH(QString, mode);
    Tables t;
    t.add("Master.db", {{"Kennzeichen", "B-QV 1"}});
    t.add("Steuer.db", {{"Kennzeichen", "B-QV 1"},
                        {"VAuto", true},
                        {"VModus", mode},
                        {"VDatum", d("01.03.1999")}});
    // The scan plans no settlement for this row. It only adds the line saying the payment mode is
    // missing.
    const DueDateReport report = t.startUp(d("10.03.1999"));
    QVERIFY(report.settlements.isEmpty());
    QCOMPARE(report.thisMonth, QStringList{duedates::insuranceNoPaymentModeLine("B-QV 1")});
    QVERIFY(t.cashRows().isEmpty());
}

void TstDueDates::dateFarBackIsListedNotBooked() {
    Tables t;
    t.add("Master.db", {{"Kennzeichen", "B-QV 1"}});
    t.add("Steuer.db",
          {{"Kennzeichen", "B-QV 1"}, {"STAuto", true}, {"Steuerdatum", d("01.03.0199")}});
    const DueDateReport report = t.startUp(d("10.03.1999"));
    QVERIFY(report.settlements.isEmpty());
    QCOMPARE(report.thisMonth, QStringList{duedates::taxTooFarBackLine("B-QV 1", d("01.03.0199"))});
    QVERIFY(t.cashRows().isEmpty());
}

void TstDueDates::plateWithoutVehicleBooksNothing() {
    Tables t;
    // No vehicle row exists for this plate.
    t.add("Steuer.db",
          {{"Kennzeichen", "B-QV 1"}, {"STAuto", true}, {"Steuerdatum", d("01.03.1999")}});
    const DueDateReport report = t.startUp(d("10.03.1999"));
    // The scan still plans the settlement. Only the booking looks up the vehicle: it answers
    // NoVehicle, writes no cash row and keeps the due date.
    QCOMPARE(report.settlements.size(), 1);
    QCOMPARE(bookSettlement(t.path(), report.settlements.first()), BookingResult::NoVehicle);
    QVERIFY(t.cashRows().isEmpty());
    QCOMPARE(t.taxValue("Steuerdatum"), QStringLiteral("01.03.1999"));
}

void TstDueDates::failedBookingLeavesTheDueDate() {
    Tables t;
    t.add("Master.db", {{"Kennzeichen", "B-QV 1"}});
    t.add("Steuer.db",
          {{"Kennzeichen", "B-QV 1"}, {"STAuto", true}, {"Steuerdatum", d("01.03.1999")}});
    {
        Connection raw(tablefiles::locate(t.path(), "Kasse.db"));
        // The trigger aborts every insert into the cash table with an error.
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON Kasse BEGIN "
                 "SELECT RAISE(ABORT, 'Datenträger voll'); END");
    }
    // The tax table is scanned here instead of through startUp, because startUp books inside the
    // call and the exception would leave no report to look at.
    DueDateReport report;
    {
        auto taxes = t.open("Steuer.db");
        scanTaxes(*taxes, d("10.03.1999"), report);
    }
    QCOMPARE(report.settlements.size(), 1);
    // The aborted insert reaches the caller as an EngineError.
    QVERIFY_THROWS_EXCEPTION(EngineError, bookSettlement(t.path(), report.settlements.first()));
    // A failed insert leaves the due date as it was and no cash row behind, so the next start-up
    // will try again.
    QCOMPARE(t.taxValue("Steuerdatum"), QStringLiteral("01.03.1999"));
    QVERIFY(t.cashRows().isEmpty());
}

// No GUI application object is needed, because only tables are read and written.
QTEST_GUILESS_MAIN(TstDueDates)
#include "tst_duedates.moc"
