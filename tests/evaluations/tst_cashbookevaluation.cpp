// The cash-book evaluation without a window: the SQL text from the panel's
// choices and the total of the selection.
#include "EvaluationRows.h"
#include "support/TestSupport.h"

#include "evaluations/CashBookEvaluation.h"

#include <QDate>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Registering the enum lets Choice serve as a column type in the data tables below.
Q_DECLARE_METATYPE(qv::cashbook::Choice)

namespace {

// The file is Kasse.db, while the SQL text names the table Kasse.
const QString Kasse = QStringLiteral("Kasse.db");
const QString PlateA = QStringLiteral("HH-QV 101");
const QString PlateB = QStringLiteral("HH-QV 102");

// Writes one cash-book row with the given plate, kind, date and amount.
void addExpense(const QString& folder, const QString& plate, const QString& kind, const QDate& date,
                const QVariant& amount) {
    addRow(folder, Kasse,
           {{QStringLiteral("Fahrzeug"), plate},
            {QStringLiteral("Art"), kind},
            {QStringLiteral("Datum"), date},
            {QStringLiteral("Betrag"), amount}});
}

} // namespace

class CashBookEvaluationTest : public QObject {
    Q_OBJECT
private slots:
    void sqlTextFollowsTheChoices_data();
    void sqlTextFollowsTheChoices();
    void totalOfTheSelection_data();
    void totalOfTheSelection();
};

void CashBookEvaluationTest::sqlTextFollowsTheChoices_data() {
    using cashbook::Choice;
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    const QString wash = QStringLiteral("Wäsche");
    QTest::newRow("nothing, this vehicle")
        << Choice::Nothing << true << wash << "SELECT * FROM Kasse WHERE Fahrzeug = \"HH-QV 101\"";
    QTest::newRow("nothing, all vehicles")
        << Choice::Nothing << false << wash << "SELECT * FROM Kasse ";
    QTest::newRow("kind, this vehicle")
        << Choice::Kind << true << wash
        << "SELECT * FROM Kasse WHERE Art = \"Wäsche\" AND Fahrzeug = \"HH-QV 101\"";
    QTest::newRow("kind, all vehicles")
        << Choice::Kind << false << wash << "SELECT * FROM Kasse WHERE Art = \"Wäsche\"";
    QTest::newRow("period, this vehicle")
        << Choice::Period << true << wash
        << "SELECT * FROM Kasse WHERE Datum >= \"01.03.2024\" and Datum <= \"31.03.2024\" AND "
           "Fahrzeug = \"HH-QV 101\"";
    QTest::newRow("period, all vehicles")
        << Choice::Period << false << wash
        << "SELECT * FROM Kasse WHERE Datum >= \"01.03.2024\" and Datum <= \"31.03.2024\"";
    // A double quote inside the kind is doubled within the quoted SQL literal.
    QTest::newRow("quote in the kind") << Choice::Kind << false << QStringLiteral("Öl \"5W-30\"")
                                       << "SELECT * FROM Kasse WHERE Art = \"Öl \"\"5W-30\"\"\"";
}

void CashBookEvaluationTest::sqlTextFollowsTheChoices() {
    QFETCH(cashbook::Choice, choice);
    QFETCH(bool, thisVehicle);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // Fields in order: choice, kind, first and last day as dd.MM.yyyy text, whether only this
    // vehicle counts, and the plate.
    const cashbook::Filter filter{
        choice,      kind,  QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
        thisVehicle, PlateA};
    QCOMPARE(cashbook::sqlText(filter), expected);
}

void CashBookEvaluationTest::totalOfTheSelection_data() {
    using cashbook::Choice;
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<bool>("thisVehicle");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label");
    // Totals of the five rows added below: plate A gives 10,25 + 4,50 = 14,75, since the row
    // without an amount adds nothing; all vehicles adds 21,00 and 1000,00 for 1035,75.
    QTest::newRow("this vehicle") << Choice::Nothing << true << ""
                                  << "14,75 DM";
    QTest::newRow("all vehicles") << Choice::Nothing << false << ""
                                  << "1035,75 DM";
    // "Öl" matches only the row whose kind is exactly Öl (10,25), not the one whose kind is Öl
    // "5W-30".
    QTest::newRow("kind, whole word only") << Choice::Kind << false << "Öl"
                                           << "10,25 DM";
    QTest::newRow("kind with quotes") << Choice::Kind << false << "Öl \"5W-30\""
                                      << "1000,00 DM";
    QTest::newRow("unknown kind") << Choice::Kind << true << "Maut"
                                  << "0,00 DM";
    // March takes the rows of 1 March (10,25) and 31 March (21,00), giving 31,25; the 29 February
    // row is left out.
    QTest::newRow("March, both days included") << Choice::Period << false << ""
                                               << "31,25 DM";
}

void CashBookEvaluationTest::totalOfTheSelection() {
    QFETCH(cashbook::Choice, choice);
    QFETCH(bool, thisVehicle);
    QFETCH(QString, kind);
    QFETCH(QString, label);
    TempFolder folder;
    folder.withTables();
    addExpense(folder.path(), PlateA, QStringLiteral("Öl"), QDate(2024, 3, 1), 10.25);
    addExpense(folder.path(), PlateA, QStringLiteral("Wäsche"), QDate(2024, 4, 1), 4.5);
    addExpense(folder.path(), PlateA, QStringLiteral("Wäsche"), QDate(2024, 4, 2), QVariant());
    addExpense(folder.path(), PlateB, QStringLiteral("Reifen"), QDate(2024, 3, 31), 21.0);
    addExpense(folder.path(), PlateB, QStringLiteral("Öl \"5W-30\""), QDate(2024, 2, 29), 1000.0);

    const cashbook::Filter filter{
        choice,      kind,  QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"),
        thisVehicle, PlateA};
    auto q = openQuery(folder.path(), cashbook::sqlText(filter));
    // The total computed in SQLite must equal the sum of the query's rows, and the label shows it
    // with a decimal comma and " DM".
    const double inSqlite = cashbook::total(*q);
    QCOMPARE(cashbook::totalLabel(inSqlite), label);
    QCOMPARE(inSqlite, cashbook::totalOfRows(*q));
}

QTEST_GUILESS_MAIN(CashBookEvaluationTest)
#include "tst_cashbookevaluation.moc"
