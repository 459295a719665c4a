// The fuel evaluation without a window: the SQL text from the panel's
// choices, the mean consumption of a selection, and the "Durchschnitt" pass
// over a vehicle's refuellings.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "evaluations/FuelEvaluation.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Table file of the refuelling log, used by every helper below.
const QString Tanken = QStringLiteral("Tanken.db");

// The fields are QVariant, so a null km, litres or consumption figure can be stored as an empty
// value.
struct Refuelling {
    QString plate;
    QString driver;
    QVariant km;
    QVariant litres;
    QVariant consumption; // Durchschnitt
};

void addRefuelling(const QString& folder, const Refuelling& r) {
    addRow(folder, Tanken,
           {{QStringLiteral("Kennzeichen"), r.plate},
            {QStringLiteral("Fahrer"), r.driver},
            {QStringLiteral("Km"), r.km},
            {QStringLiteral("Liter"), r.litres},
            {QStringLiteral("Durchschnitt"), r.consumption}});
}

// Reads the raw stored value of the current row, so an empty Durchschnitt stays null and is not
// read as 0.
QVariant storedConsumption(Table& log) {
    return log.storedValue(log.requireField(QStringLiteral("Durchschnitt")));
}

} // namespace

class FuelEvaluationTest : public QObject {
    Q_OBJECT
private slots:
    void sqlTextFollowsTheChoices_data();
    void sqlTextFollowsTheChoices();
    void quotedValuesAreMatchedLiterally();
    void meanIsThePlainMeanOfTheStoredValues_data();
    void meanIsThePlainMeanOfTheStoredValues();
    void consumptionOfOneRefuelling_data();
    void consumptionOfOneRefuelling();
    void passCoversOnlyTheLinkedVehicleAndReportsSkippedOnes();
};

void FuelEvaluationTest::sqlTextFollowsTheChoices_data() {
    QTest::addColumn<bool>("byDriver");
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("expected");
    const QString d = QStringLiteral("Krause, Heike");
    const QString p = QStringLiteral("HH-QV 101");
    // Without any choice, the text ends in a space where a condition would go. With both choices,
    // the driver condition comes first, joined by AND. Values go inside double quotes, and each
    // quote within a value is doubled.
    QTest::newRow("all refuellings") << false << false << d << p << "SELECT * FROM Tanken ";
    QTest::newRow("driver") << true << false << d << p
                            << "SELECT * FROM Tanken WHERE Fahrer = \"Krause, Heike\"";
    QTest::newRow("vehicle") << false << true << d << p
                             << "SELECT * FROM Tanken WHERE Kennzeichen = \"HH-QV 101\"";
    QTest::newRow("driver and vehicle")
        << true << true << d << p
        << "SELECT * FROM Tanken WHERE Fahrer = \"Krause, Heike\" AND Kennzeichen = \"HH-QV 101\"";
    QTest::newRow("quotes doubled")
        << true << true << QStringLiteral("Karl \"Kalle\" Ebert") << QStringLiteral("B-\"X\" 1")
        << "SELECT * FROM Tanken WHERE Fahrer = \"Karl \"\"Kalle\"\" Ebert\" AND Kennzeichen = "
           "\"B-\"\"X\"\" 1\"";
}

void FuelEvaluationTest::sqlTextFollowsTheChoices() {
    QFETCH(bool, byDriver);
    QFETCH(bool, thisVehicle);
    QFETCH(QString, driver);
    QFETCH(QString, plate);
    QFETCH(QString, expected);
    QCOMPARE(fuel::sqlText({byDriver, driver, thisVehicle, plate}), expected);
}

void FuelEvaluationTest::quotedValuesAreMatchedLiterally() {
    TempFolder folder;
    folder.withTables();
    const QString kalle = QStringLiteral("Karl \"Kalle\" Ebert");
    const QString plate = QStringLiteral("B-\"X\" 1");
    // Only the first row matches both driver and plate. "Karl " and "B-" equal the values' text
    // before their first quote, so they must not match.
    addRefuelling(folder.path(), {plate, kalle, 500, 40, 8.0});
    addRefuelling(folder.path(), {plate, QStringLiteral("Karl "), 500, 30, 6.0});
    addRefuelling(folder.path(), {QStringLiteral("B-"), kalle, 500, 50, 10.0});

    auto q = openQuery(folder.path(), fuel::sqlText({true, kalle, true, plate}));
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->asString(QStringLiteral("Fahrer")), kalle);
    // The single selected row holds 8.0, so the label shows 8,00 l.
    QCOMPARE(fuel::meanLabel(fuel::meanConsumption(*q)), QStringLiteral("8,00 l"));
}

void FuelEvaluationTest::meanIsThePlainMeanOfTheStoredValues_data() {
    QTest::addColumn<QVariantList>("consumptions"); // of the current vehicle
    QTest::addColumn<QString>("label");
    // Empty values count as zero: 8 and empty give 4,00 l, and only empty values give 0,00 l, as
    // no rows do. (7.58 + 8.12 + 6.3) / 3 = 7.333, shown as 7,33 l. Thousands get no group
    // separator.
    QTest::newRow("8 and empty") << QVariantList{8.0, QVariant()} << "4,00 l";
    QTest::newRow("empty selection") << QVariantList{} << "0,00 l";
    QTest::newRow("only empty values") << QVariantList{QVariant(), QVariant()} << "0,00 l";
    QTest::newRow("7.85") << QVariantList{7.85} << "7,85 l";
    QTest::newRow("three values") << QVariantList{7.58, 8.12, 6.3} << "7,33 l";
    QTest::newRow("thousands") << QVariantList{1234.5, 1234.5} << "1234,50 l";
}

void FuelEvaluationTest::meanIsThePlainMeanOfTheStoredValues() {
    QFETCH(QVariantList, consumptions);
    QFETCH(QString, label);
    TempFolder folder;
    folder.withTables();
    const QString plate = QStringLiteral("HH-QV 101");
    // Each value becomes one refuelling of the plate. Km and litres are fixed because the mean
    // reads only the stored figures.
    for (const QVariant& c : consumptions)
        addRefuelling(folder.path(), {plate, {}, 600, 45, c});
    // Another vehicle's refuellings stay out of the selection.
    addRefuelling(folder.path(), {QStringLiteral("HH-QV 102"), {}, 600, 45, 99.0});

    auto q = openQuery(folder.path(), fuel::sqlText({false, {}, true, plate}));
    // The SQLite figure must equal the row-by-row loop exactly.
    const double inSqlite = fuel::meanConsumption(*q);
    QCOMPARE(fuel::meanLabel(inSqlite), label);
    // The figure computed in SQLite is the one the row-by-row loop gives.
    QCOMPARE(inSqlite, fuel::meanConsumptionOfRows(*q));
}

void FuelEvaluationTest::consumptionOfOneRefuelling_data() {
    QTest::addColumn<QVariant>("litres");
    QTest::addColumn<QVariant>("km");
    QTest::addColumn<QVariant>("expected"); // empty: skipped
    // The expected figures are litres / km × 100, with km rounded half to even and the result
    // given to two places. 45.5 / 600 × 100 = 7.583 gives 7.58. 601.5 km becomes 602, so 7.558
    // gives 7.56. 10 / 150 × 100 = 6.667 gives 6.67. Null litres, or 0.02 l (0.004), store 0. Km
    // that round to 0 skip the row: 0.5 becomes 0, while 0.6 becomes 1 and gives 3000.
    QTest::newRow("45.5 l over 600.4 km") << QVariant(45.5) << QVariant(600.4) << QVariant(7.58);
    QTest::newRow("600.5 km is 600 (half to even)")
        << QVariant(45.5) << QVariant(600.5) << QVariant(7.58);
    QTest::newRow("601.5 km is 602 (half to even)")
        << QVariant(45.5) << QVariant(601.5) << QVariant(7.56);
    QTest::newRow("rounds up at the third decimal")
        << QVariant(10.0) << QVariant(150.0) << QVariant(6.67);
    QTest::newRow("no litres stores 0") << QVariant() << QVariant(500.0) << QVariant(0.0);
    QTest::newRow("below 0.005 stores 0") << QVariant(0.02) << QVariant(500.0) << QVariant(0.0);
    QTest::newRow("no kilometres is skipped") << QVariant(40.0) << QVariant() << QVariant();
    QTest::newRow("0.5 km is 0: skipped") << QVariant(40.0) << QVariant(0.5) << QVariant();
    QTest::newRow("nothing at all is skipped") << QVariant() << QVariant() << QVariant();
    QTest::newRow("0.6 km is 1") << QVariant(30.0) << QVariant(0.6) << QVariant(3000.0);
}

void FuelEvaluationTest::consumptionOfOneRefuelling() {
    QFETCH(QVariant, litres);
    QFETCH(QVariant, km);
    QFETCH(QVariant, expected);
    TempFolder folder;
    folder.withTables();
    // A stale figure from an earlier pass must not survive a skip.
    addRefuelling(folder.path(), {QStringLiteral("HH-QV 101"), {}, km, litres, 5.55});

    Table log(folder.path(), Tanken);
    log.open();
    // Without a master link, the pass covers the one row in the table.
    const fuel::ConsumptionPass pass = fuel::storeConsumptions(log);
    // The single row counts either as updated or as skipped, never both.
    QCOMPARE(pass.updated, expected.isNull() ? 0 : 1);
    QCOMPARE(pass.skipped, expected.isNull() ? 1 : 0);

    Table reread(folder.path(), Tanken);
    reread.open();
    const QVariant stored = storedConsumption(reread);
    // A null expected value means the 5.55 was cleared to empty, not kept and not set to 0.
    QCOMPARE(stored.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(stored.toDouble(), expected.toDouble());
}

void FuelEvaluationTest::passCoversOnlyTheLinkedVehicleAndReportsSkippedOnes() {
    TempFolder folder;
    folder.withTables();
    const QString a = QStringLiteral("HH-QV 101");
    const QString b = QStringLiteral("HH-QV 102");
    addRow(folder.path(), QStringLiteral("Master.db"), {{QStringLiteral("Kennzeichen"), a}});
    addRow(folder.path(), QStringLiteral("Master.db"), {{QStringLiteral("Kennzeichen"), b}});
    // Vehicle A's rows trace to 40 / 500 × 100 = 8, skipped for 0 km, 30 / 400 × 100 = 7.5, and
    // skipped for null km. B's 1.0 must stay because the pass is limited to the linked vehicle.
    addRefuelling(folder.path(), {a, {}, 500, 40, {}});
    addRefuelling(folder.path(), {b, {}, 500, 40, 1.0});
    addRefuelling(folder.path(), {a, {}, 0, 35, {}}); // no kilometres, in the middle
    addRefuelling(folder.path(), {a, {}, 400, 30, {}});
    addRefuelling(folder.path(), {a, {}, {}, 20, {}});

    Table master(folder.path(), QStringLiteral("Master.db"));
    master.open();
    QVERIFY(master.locate(QStringLiteral("Kennzeichen"), a));
    Table log(folder.path(), Tanken);
    // The index on Kennzeichen is set before open, and the master link uses the same field, so the
    // log shows only the rows of the located master record.
    log.setIndexFieldNames({QStringLiteral("Kennzeichen")});
    log.open();
    log.setMasterLink(&master, {QStringLiteral("Kennzeichen")});

    const fuel::ConsumptionPass pass = fuel::storeConsumptions(log);
    QCOMPARE(pass.updated, 2);
    QCOMPARE(pass.skipped, 2);
    // The message is plural for 2 and singular for 1. For 0 it is empty, so there is nothing to
    // show.
    QCOMPARE(fuel::skippedMessage(pass.skipped),
             QStringLiteral("2 Tankvorgänge ohne Kilometer wurden übersprungen; ihr "
                            "Durchschnitt bleibt leer."));
    QCOMPARE(fuel::skippedMessage(1), QStringLiteral("1 Tankvorgang ohne Kilometer wurde "
                                                     "übersprungen; sein Durchschnitt bleibt "
                                                     "leer."));
    QVERIFY(fuel::skippedMessage(0).isEmpty());

    // Every refuelling after a skipped one is updated too; the other vehicle
    // keeps its value.
    auto q = openQuery(folder.path(), QStringLiteral("SELECT Kennzeichen, Km, Durchschnitt FROM "
                                                     "Tanken"));
    QStringList seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->asString(QStringLiteral("Kennzeichen")) + QLatin1Char('|') +
                    q->displayText(q->requireField(QStringLiteral("Durchschnitt")));
    QCOMPARE(seen, (QStringList{a + "|8", b + "|1", a + "|", a + "|7,5", a + "|"}));

    // A vehicle without refuellings: nothing to do and nothing to report.
    addRow(folder.path(), QStringLiteral("Master.db"), {{QStringLiteral("Kennzeichen"), "C"}});
    // Refresh makes the new master row visible to locate. Once it is located, the linked log holds
    // no rows.
    master.refresh();
    QVERIFY(master.locate(QStringLiteral("Kennzeichen"), QStringLiteral("C")));
    QCOMPARE(log.recordCount(), 0);
    // A pass over an empty linked log counts nothing and adds no rows.
    const fuel::ConsumptionPass none = fuel::storeConsumptions(log);
    QCOMPARE(none.updated + none.skipped, 0);
    QCOMPARE(log.recordCount(), 0);
}

QTEST_GUILESS_MAIN(FuelEvaluationTest)
#include "tst_fuelevaluation.moc"
