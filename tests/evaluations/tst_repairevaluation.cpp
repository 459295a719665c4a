// The repair evaluation without a window: the SQL text from the panel's
// choices, the period over the repair date, and the totals of costs and days.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "evaluations/RepairEvaluation.h"
#include "store/EngineError.h"

#include <QDate>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The file names and plates shared by all cases.
const QString Reparatur = QStringLiteral("Reparatur.db");
const QString PlateA = QStringLiteral("HH-QV 101");
const QString PlateB = QStringLiteral("HH-QV 102");

// An invalid (default) date is stored as null, so a repair added without a date has none.
void addRepair(const QString& folder, const QString& plate, const QVariant& costs,
               const QVariant& days, const QDate& date = {}) {
    addRow(folder, Reparatur,
           {{QStringLiteral("Kennzeichen"), plate},
            {QStringLiteral("Kosten"), costs},
            {QStringLiteral("Reparaturtage"), days},
            {QStringLiteral("Datum"), date.isValid() ? QVariant(date) : QVariant()}});
}

// Both totals of the query, after checking that SQLite and the row loop agree.
QString labelsOf(Query& q) {
    // `totals` lets SQLite add up the selection, and `totalsOfRows` walks the rows. If they
    // differ, the returned text matches no expected label, so the comparison fails.
    const repairs::Totals inSqlite = repairs::totals(q);
    const repairs::Totals walked = repairs::totalsOfRows(q);
    if (inSqlite.costs != walked.costs || inSqlite.days != walked.days)
        return QStringLiteral("SQLite and the loop differ");
    // For example, 120.5 and 5 give "120,50 DM/5 Tage".
    return repairs::costsLabel(inSqlite.costs) + QLatin1Char('/') +
           repairs::daysLabel(inSqlite.days);
}

} // namespace

class RepairEvaluationTest : public QObject {
    Q_OBJECT
private slots:
    void sqlTextFollowsTheChoices_data();
    void sqlTextFollowsTheChoices();
    void totalsOfTheSelection_data();
    void totalsOfTheSelection();
    void periodIncludesBothDays();
    void impossiblePeriodIsRejectedClearly_data();
    void impossiblePeriodIsRejectedClearly();
};

void RepairEvaluationTest::sqlTextFollowsTheChoices_data() {
    QTest::addColumn<bool>("byPeriod");
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole period, all vehicles")
        << false << false << PlateA << "SELECT * FROM Reparatur ";
    QTest::newRow("whole period, this vehicle")
        << false << true << PlateA << "SELECT * FROM Reparatur WHERE Kennzeichen = \"HH-QV 101\"";
    QTest::newRow("period, all vehicles")
        << true << false << PlateA
        << "SELECT * FROM Reparatur WHERE Datum >= \"01.02.2024\" and Datum <= \"29.02.2024\"";
    QTest::newRow("period, this vehicle")
        << true << true << PlateA
        << "SELECT * FROM Reparatur WHERE Datum >= \"01.02.2024\" and Datum <= \"29.02.2024\" "
           "AND Kennzeichen = \"HH-QV 101\"";
    // A quote in the plate is doubled so that it cannot end the string literal early.
    QTest::newRow("quote in the plate")
        << false << true << QStringLiteral("B-\"X\" 1")
        << "SELECT * FROM Reparatur WHERE Kennzeichen = \"B-\"\"X\"\" 1\"";
}

void RepairEvaluationTest::sqlTextFollowsTheChoices() {
    QFETCH(bool, byPeriod);
    QFETCH(bool, thisVehicle);
    QFETCH(QString, plate);
    QFETCH(QString, expected);
    // The Filter fields in order: by period, from, to, this vehicle only, plate.
    const repairs::Filter filter{byPeriod, QStringLiteral("01.02.2024"),
                                 QStringLiteral("29.02.2024"), thisVehicle, plate};
    QCOMPARE(repairs::sqlText(filter), expected);
}

void RepairEvaluationTest::totalsOfTheSelection_data() {
    QTest::addColumn<QVariantList>("costs"); // of vehicle A, pairs of costs and days
    QTest::addColumn<QString>("labels");
    // The list holds pairs of costs and days for vehicle A.
    QTest::newRow("100.5 and 20 over 3 and 2 days")
        << QVariantList{100.5, 3, 20.0, 2} << "120,50 DM/5 Tage";
    QTest::newRow("empty selection") << QVariantList{} << "0,00 DM/0 Tage";
    // Null costs or days count as 0.
    QTest::newRow("empty values add 0")
        << QVariantList{QVariant(), 4, 19.99, QVariant()} << "19,99 DM/4 Tage";
    // 0.1 + 0.2 + 0.3 is not exactly 0.6 in doubles, yet the label must still show 0,60.
    QTest::newRow("cents add up") << QVariantList{0.1, 1, 0.2, 1, 0.3, 1} << "0,60 DM/3 Tage";
}

void RepairEvaluationTest::totalsOfTheSelection() {
    QFETCH(QVariantList, costs);
    QFETCH(QString, labels);
    TempFolder folder;
    folder.withTables();
    // A trailing odd value without its days would be skipped.
    for (int i = 0; i + 1 < costs.size(); i += 2)
        addRepair(folder.path(), PlateA, costs[i], costs[i + 1]);
    // Vehicle B's large repair must never show up, because only vehicle A is selected.
    addRepair(folder.path(), PlateB, 1000.0, 9);

    auto q = openQuery(folder.path(), repairs::sqlText({false, {}, {}, true, PlateA}));
    QCOMPARE(labelsOf(*q), labels);
}

void RepairEvaluationTest::periodIncludesBothDays() {
    TempFolder folder;
    folder.withTables();
    addRepair(folder.path(), PlateA, 1.0, 1, QDate(2024, 1, 31));
    addRepair(folder.path(), PlateA, 10.0, 1, QDate(2024, 2, 1));
    addRepair(folder.path(), PlateA, 100.0, 1, QDate(2024, 2, 29));
    addRepair(folder.path(), PlateA, 1000.0, 1, QDate(2024, 3, 1));
    addRepair(folder.path(), PlateB, 10000.0, 1, QDate(2024, 2, 10));
    addRepair(folder.path(), PlateA, 100000.0, 1); // no date: never in a period

    auto q =
        openQuery(folder.path(), repairs::sqlText({true, QStringLiteral("01.02.2024"),
                                                   QStringLiteral("29.02.2024"), true, PlateA}));
    // Only the 1 and 29 February repairs count: 10 + 100 over 2 days. 31 January, 1 March, vehicle
    // B and the undated repair are left out.
    QCOMPARE(labelsOf(*q), QStringLiteral("110,00 DM/2 Tage"));

    // A masked edit may hold a blank for a leading zero.
    q = openQuery(
        folder.path(),
        repairs::sqlText(
            {true, QStringLiteral(" 1. 2.2024"), QStringLiteral("29.02.2024"), false, {}}));
    // For all vehicles, B's 10,000 is added: 10,110 over 3 days, so " 1. 2.2024" is read as 1
    // February.
    QCOMPARE(labelsOf(*q), QStringLiteral("10110,00 DM/3 Tage"));
}

void RepairEvaluationTest::impossiblePeriodIsRejectedClearly_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("named"); // the text the message names
    QTest::newRow("30 February") << "01.02.2024"
                                 << "30.02.2024"
                                 << "30.02.2024";
    // The text an untouched date mask holds.
    QTest::newRow("empty edit") << "  .  .    "
                                << "31.12.2024"
                                << "  .  .    ";
    QTest::newRow("half filled") << "01.02.2024"
                                 << "12.  .    "
                                 << "12.  .    ";
    QTest::newRow("month 13") << "01.13.2024"
                              << "31.12.2024"
                              << "01.13.2024";
}

void RepairEvaluationTest::impossiblePeriodIsRejectedClearly() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, named);
    TempFolder folder;
    folder.withTables();
    Query q;
    q.setFolder(folder.path());
    // Building the text raises no error; the bad date is only reported when the query opens.
    q.setSql(repairs::sqlText({true, from, to, true, PlateA}));
    try {
        q.open();
        QFAIL("the period was accepted");
    } catch (const EngineError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("„%1“").arg(named)) &&
                     error.message().contains(QStringLiteral("kein gültiges Datum")),
                 qPrintable(error.message()));
    }
    // A failed open must leave the query closed.
    QVERIFY(!q.isActive());
}

QTEST_GUILESS_MAIN(RepairEvaluationTest)
#include "tst_repairevaluation.moc"
