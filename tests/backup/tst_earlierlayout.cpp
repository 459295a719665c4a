// Tables of an earlier version (a refuelling without its date) keep working:
// the field is added when the table is opened or restored, never refused.
#include "backup/TableMemberCheck.h"
#include "store/Connection.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "store/TableFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace qv;

namespace {

// The Tanken layout with eight fields and no Datum field; after the date is added the table has
// nine.
const char* const EarlierFuel =
    "CREATE TABLE \"Tanken\" (\"Kennzeichen\" TEXT(15), \"Fahrer\" TEXT(60), \"Km-Stand\" "
    "INTEGER, \"Km\" DOUBLE, \"Liter\" DOUBLE, \"Durchschnitt\" DOUBLE, \"Literpreis\" MONEY "
    "DOUBLE, \"Betrag\" MONEY DOUBLE)";

QString writeTable(const QString& folder, const char* createStatement) {
    const QString path = QDir(folder).filePath(QStringLiteral("Tanken.db"));
    Connection c(path, Connection::Mode::Create);
    c.exec(QString::fromUtf8(createStatement));
    c.exec(QStringLiteral("INSERT INTO Tanken (Kennzeichen, Liter) VALUES ('HH-QV 101', 40.5)"));
    return path;
}

// Reads the layout stored in the file through a read-only connection, so the checks see the file
// itself rather than what a Table makes of it.
QStringList fieldNames(const QString& path) {
    Connection c(path, Connection::Mode::ReadOnly);
    QStringList names;
    for (const FieldDef& f : tablefiles::readLayout(c).fields)
        names << f.name;
    return names;
}

} // namespace

class EarlierLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void openingAddsTheDate();
    void restoringAddsTheDate();
    void otherDifferencesAreStillRefused();
};

// Opening the table adds Datum and keeps the existing row, whose date is empty. A date is then
// written, and a second Table opened on the same file reads it back, which shows the field was
// added to the file itself.
void EarlierLayoutTest::openingAddsTheDate() {
    test::TempFolder folder;
    writeTable(folder.path(), EarlierFuel);
    Table fuel(folder.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    QCOMPARE(fuel.fields(), schema::find(QStringLiteral("Tanken.db"))->fields);
    QCOMPARE(fuel.recordCount(), 1);
    QCOMPARE(fuel.asFloat(QStringLiteral("Liter")), 40.5);
    QVERIFY(!fuel.asDate(QStringLiteral("Datum")).isValid());
    fuel.edit();
    fuel.setValue(QStringLiteral("Datum"), QDate(2024, 3, 5));
    fuel.post();
    fuel.close();
    Table again(folder.path(), QStringLiteral("Tanken.db"));
    again.open();
    QCOMPARE(again.asDate(QStringLiteral("Datum")), QDate(2024, 3, 5));
}

// checkTableMember appends Datum as the last field. A second call on the now current file passes
// and leaves it at nine fields.
void EarlierLayoutTest::restoringAddsTheDate() {
    test::TempFolder folder;
    const QString path = writeTable(folder.path(), EarlierFuel);
    QString error;
    QVERIFY2(checkTableMember(QStringLiteral("Tanken.db"), path, &error), qPrintable(error));
    QCOMPARE(fieldNames(path).last(), QStringLiteral("Datum"));
    // A current table passes unchanged.
    QVERIFY(checkTableMember(QStringLiteral("Tanken.db"), path, &error));
    QCOMPARE(fieldNames(path).size(), 9);
}

// The table lacks Betrag as well as Datum, so it is refused with "nicht die Felder" and the file
// keeps its seven fields. A Table still opens it as it is.
void EarlierLayoutTest::otherDifferencesAreStillRefused() {
    test::TempFolder folder;
    // Two fields short: not a table of an earlier version.
    const QString path = writeTable(
        folder.path(), "CREATE TABLE \"Tanken\" (\"Kennzeichen\" TEXT(15), \"Fahrer\" TEXT(60), "
                       "\"Km-Stand\" INTEGER, \"Km\" DOUBLE, \"Liter\" DOUBLE, \"Durchschnitt\" "
                       "DOUBLE, \"Literpreis\" MONEY DOUBLE)");
    QString error;
    QVERIFY(!checkTableMember(QStringLiteral("Tanken.db"), path, &error));
    QVERIFY(error.contains(QStringLiteral("nicht die Felder")));
    QCOMPARE(fieldNames(path).size(), 7);
    Table fuel(folder.path(), QStringLiteral("Tanken.db"));
    fuel.open(); // opens as it is, without the date
    QCOMPARE(fuel.fieldCount(), 7);
}

// QTEST_GUILESS_MAIN is enough here, since only files and tables are used.
QTEST_GUILESS_MAIN(EarlierLayoutTest)
#include "tst_earlierlayout.moc"
