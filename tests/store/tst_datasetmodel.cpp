// The grid model over table and query objects: rows read on demand, editing
// in place, rows appearing and going as records are entered and deleted.
#include "store/Connection.h"
#include "store/DataSetModel.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/TempFolder.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// DataSetModel is tested against Table objects in a temporary folder holding the program's tables.
// Most tests attach QAbstractItemModelTester, which checks the model's indexes and change signals
// as rows come and go.
class DataSetModelTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheGridColumnsInGermanFormats();
    void editingACellPostsWhenTheRowIsLeft();
    void refusedInputIsReportedAndNothingIsLost();
    void newAndDeletedRowsKeepTheViewInStep();
    void aLargeTableIsReadOnlyWhereLooked();
};

namespace {
struct Folder : test::TempFolder {
    Folder() { withTables(); }
};
} // namespace

// Display text uses German formats. Number gets a comma decimal, and Money gets two decimals plus
// a dot every thousand. EditRole drops the thousands dot so the text can be typed back, and a
// column naming a missing field is kept and shows empty.
void DataSetModelTest::showsTheGridColumnsInGermanFormats() {
    Folder f;
    Table fuel(f.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    fuel.append();
    fuel.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 1"));
    fuel.setValue(QStringLiteral("Liter"), 45.5);
    fuel.setValue(QStringLiteral("Betrag"), 1234.5);
    fuel.post();
    DataSetModel model;
    QAbstractItemModelTester tester(&model);
    model.setDataSet(&fuel);
    model.setColumns({QStringLiteral("Kennzeichen"), QStringLiteral("Liter"),
                      QStringLiteral("Betrag"), QStringLiteral("Gibtsnicht")});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Liter"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("45,5"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1.234,50"));
    QCOMPARE(model.index(0, 2).data(Qt::EditRole).toString(), QStringLiteral("1234,50"));
    QCOMPARE(model.index(0, 3).data().toString(), QString()); // a missing field shows empty
}

// setData accepts German date text and puts the table into Edit state. Editing a cell in another
// row posts the row that was being edited.
void DataSetModelTest::editingACellPostsWhenTheRowIsLeft() {
    Folder f;
    Table dates(f.path(), QStringLiteral("Termine.DB"));
    dates.open();
    for (int day : {1, 2}) {
        dates.append();
        dates.setValue(QStringLiteral("Fahrzeug"), QStringLiteral("A-1"));
        dates.setValue(QStringLiteral("Datum"), QDate(2026, 12, day));
        dates.post();
    }
    DataSetModel model;
    QAbstractItemModelTester tester(&model);
    model.setDataSet(&dates);
    model.setColumns({QStringLiteral("Fahrzeug"), QStringLiteral("Datum"), QStringLiteral("Art")});
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("24.12.2026")));
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("TÜV")));
    QCOMPARE(dates.state(), DataSet::State::Edit);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("24.12.2026"));
    QVERIFY(model.setData(model.index(1, 2), QStringLiteral("AU"))); // leaving row 0 posts it
    // Row 1 still holds a pending change, so it is posted before a second Table reads the file
    // back.
    dates.post();
    Table check(f.path(), QStringLiteral("Termine.DB"));
    check.open();
    QCOMPARE(check.asDate(QStringLiteral("Datum")), QDate(2026, 12, 24));
    QCOMPARE(check.asString(QStringLiteral("Art")), QStringLiteral("TÜV"));
}

// Each refused input makes setData return false and emits errorOccurred once, with a message that
// quotes the input. The stored date keeps its old value.
void DataSetModelTest::refusedInputIsReportedAndNothingIsLost() {
    Folder f;
    Table dates(f.path(), QStringLiteral("Termine.DB"));
    dates.open();
    dates.append();
    dates.setValue(QStringLiteral("Fahrzeug"), QStringLiteral("A-1"));
    dates.setValue(QStringLiteral("Datum"), QDate(2026, 12, 1));
    dates.post();
    DataSetModel model;
    model.setDataSet(&dates);
    model.setColumns({QStringLiteral("Fahrzeug"), QStringLiteral("Datum")});
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("31.02.2026")));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("ABCDEFGHIJKLMNOPQ"))); // 17 > 15
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors[0][0].toString().contains(QStringLiteral("31.02.2026")));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("01.12.2026"));
}

// rowCount follows the table. An appended but unposted record counts as a row until cancel, and
// deleting the first record moves the second to row 0. Closing the table empties the model. No
// setColumns call is made, so model columns are the table's field numbers.
void DataSetModelTest::newAndDeletedRowsKeepTheViewInStep() {
    Folder f;
    Table cash(f.path(), QStringLiteral("Kasse.db"));
    cash.open();
    DataSetModel model;
    QAbstractItemModelTester tester(&model);
    model.setDataSet(&cash);
    cash.append();
    QCOMPARE(model.rowCount(), 1);
    cash.cancel();
    QCOMPARE(model.rowCount(), 0);
    for (double amount : {10.25, 4.5}) {
        cash.append();
        cash.setValue(QStringLiteral("Betrag"), amount);
        cash.post();
    }
    QCOMPARE(model.rowCount(), 2);
    cash.first();
    cash.deleteRecord();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, cash.requireField(QStringLiteral("Betrag"))).data().toString(),
             QStringLiteral("4,5"));
    cash.close();
    QCOMPARE(model.rowCount(), 0);
}

void DataSetModelTest::aLargeTableIsReadOnlyWhereLooked() {
    Folder f;
    {
        // Fills 50000 rows in one transaction through a raw Connection. The connection is closed
        // at the end of the block, before the Table opens the file.
        Connection c(QDir(f.path()).filePath(QStringLiteral("Tanken.db")));
        c.exec(QStringLiteral("BEGIN"));
        Statement st =
            c.prepare(QStringLiteral("INSERT INTO Tanken (Kennzeichen, Liter) VALUES ('X', ?)"));
        for (int i = 0; i < 50000; ++i) {
            st.bind(1, double(i));
            st.run();
        }
        c.exec(QStringLiteral("COMMIT"));
    }
    Table fuel(f.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    DataSetModel model;
    model.setDataSet(&fuel);
    QCOMPARE(model.rowCount(), 50000);
    const int litres = fuel.requireField(QStringLiteral("Liter"));
    // The stored values are whole numbers, so they show without a decimal comma.
    QCOMPARE(model.index(49999, litres).data().toString(), QStringLiteral("49999"));
    QCOMPARE(model.index(12345, litres).data().toString(), QStringLiteral("12345"));
}

QTEST_GUILESS_MAIN(DataSetModelTest)
#include "tst_datasetmodel.moc"
