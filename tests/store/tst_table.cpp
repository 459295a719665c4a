// Table objects: cursor rules, editing, required and size checks, links,
// events and the move into the archive.
#include "store/EngineError.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "support/TableRows.h"
#include "support/TempFolder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::columnValues;

namespace {

// A data folder with the twelve empty tables.
struct Fleet : test::TempFolder {
    // withTables() fills the folder with the empty table files that every test opens.
    Fleet() { withTables(); }
};

// An empty make leaves Marke unset rather than storing an empty string. post() throws EngineError
// if a required field is still empty.
void addVehicle(Table& master, const QString& plate, const QString& make = QString()) {
    master.append();
    master.setValue(QStringLiteral("Kennzeichen"), plate);
    if (!make.isEmpty())
        master.setValue(QStringLiteral("Marke"), make);
    master.post();
}

// Sets only the plate and the litres, so every other refuelling field stays empty.
void addRefuelling(Table& fuel, const QString& plate, double litres) {
    fuel.append();
    fuel.setValue(QStringLiteral("Kennzeichen"), plate);
    fuel.setValue(QStringLiteral("Liter"), litres);
    fuel.post();
}

} // namespace

class TableTest : public QObject {
    Q_OBJECT
private slots:
    void cursorFollowsTheClassicRules();
    void emptyFieldsReadAsZeroFalseOrEmpty();
    void postStoresAndCancelRestores();
    void everyProblemOfAPostIsToldInOneMessage();
    void aRefusedInputKeepsTheRecordUntilCancelled();
    void refusedPostKeepsTheRecordInEditMode_data();
    void refusedPostKeepsTheRecordInEditMode();
    void detailFollowsEveryMoveOfTheMaster();
    void liftedLinkShowsAllRowsInIndexOrder();
    void newDetailRowTakesTheMasterKey();
    void cashBookMatchesOnNumberAndPlate();
    void longPlatesKeepTheirFuelAndRepairRows();
    void deletingOnAnEmptyTableFailsClearly();
    void beforeDeleteAbortKeepsTheRecord();
    void movingToTheArchiveIsAllOrNothing();
    void hiddenFieldsLeaveTheVisibleList();
    void openingWithoutABoundFieldFails();
    void savedRecordsSurviveReopening();
    void manyPostsAsOneTransaction();
};

// On an open empty table both eof and bof are set, and first() leaves eof set. Going past the last
// row with next() sets eof but keeps the last row current, so "C-3" is still readable. last() also
// sets eof here, and prior() clears it.
void TableTest::cursorFollowsTheClassicRules() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    master.open();
    QVERIFY(master.eof());
    QVERIFY(master.bof());
    master.first();
    QVERIFY(master.eof()); // empty: first leaves eof set
    for (const char* plate : {"A-1", "B-2", "C-3"})
        addVehicle(master, QString::fromLatin1(plate));
    QCOMPARE(master.recordCount(), 3);
    master.first();
    QVERIFY(!master.eof());
    QCOMPARE(master.asString(QStringLiteral("Kennzeichen")), QStringLiteral("A-1"));
    master.next();
    master.next();
    QVERIFY(!master.eof());
    master.next(); // past the last: eof, still on the last row
    QVERIFY(master.eof());
    QCOMPARE(master.asString(QStringLiteral("Kennzeichen")), QStringLiteral("C-3"));
    master.last();
    QVERIFY(master.eof());
    master.prior();
    QVERIFY(!master.eof());
    QCOMPARE(master.asString(QStringLiteral("Kennzeichen")), QStringLiteral("B-2"));
    QCOMPARE(columnValues(master, QStringLiteral("Kennzeichen")),
             (QStringList{"A-1", "B-2", "C-3"}));
}

// "Tanken" is opened without its extension. Unset fields read as 0.0, 0, an empty string, false or
// an invalid date, even with no current record. value() alone gives an invalid QVariant, which
// lets callers tell unset fields from zero.
void TableTest::emptyFieldsReadAsZeroFalseOrEmpty() {
    Fleet fleet;
    Table fuel(fleet.path(), QStringLiteral("Tanken"));
    fuel.open();
    // Reading on an empty table gives the empty values, too.
    QCOMPARE(fuel.asFloat(QStringLiteral("Durchschnitt")), 0.0);
    addRefuelling(fuel, QStringLiteral("A-1"), 40);
    QCOMPARE(fuel.asFloat(QStringLiteral("Durchschnitt")), 0.0);
    QCOMPARE(fuel.asInteger(QStringLiteral("Km-Stand")), 0);
    QCOMPARE(fuel.asString(QStringLiteral("Fahrer")), QString());
    QVERIFY(!fuel.value(QStringLiteral("Km")).isValid());
    Table tax(fleet.path(), QStringLiteral("Steuer.db"));
    tax.open();
    tax.append();
    tax.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("A-1"));
    tax.post();
    QCOMPARE(tax.asBoolean(QStringLiteral("STErinnerung")), false);
    QVERIFY(!tax.asDate(QStringLiteral("Steuerdatum")).isValid());
}

namespace {
// Returns the EngineError message of a refused post, or an empty string when the post succeeds.
// Any other exception passes through.
QString postMessage(DataSet& data) {
    try {
        data.post();
    } catch (const EngineError& e) {
        return e.message();
    }
    return {};
}
} // namespace

// Both empty required fields are reported in one message, one line each, in field order: Fahrzeug,
// then Datum. The record stays in Insert so the user can complete it.
void TableTest::everyProblemOfAPostIsToldInOneMessage() {
    Fleet fleet;
    Table dates(fleet.path(), QStringLiteral("Termine.DB"));
    dates.open();
    dates.append();
    dates.setValue(QStringLiteral("Art"), QStringLiteral("TÜV"));
    QCOMPARE(postMessage(dates), QStringLiteral("Feld „Fahrzeug“ muss einen Wert haben.\n"
                                                "Feld „Datum“ muss einen Wert haben."));
    QCOMPARE(dates.state(), DataSet::State::Insert);
}

// holdRefusedInput registers a message under the control's address. While it is held, any move
// throws EngineError, the cursor stays on row 0, and post() reports that message instead of
// saving. cancel() clears every held input, after which next() reaches row 1.
void TableTest::aRefusedInputKeepsTheRecordUntilCancelled() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    master.open();
    addVehicle(master, QStringLiteral("HH-A 1"));
    addVehicle(master, QStringLiteral("HH-B 2"));
    master.first();
    // A control could not take "12,5x": the unchanged record is neither
    // dropped nor saved by leaving it, and saving names the input.
    master.edit();
    const QObject control;
    master.holdRefusedInput(&control, QStringLiteral("„12,5x“ ist keine Zahl."));
    QVERIFY_THROWS_EXCEPTION(EngineError, master.next());
    QCOMPARE(master.recNo(), 0);
    QCOMPARE(postMessage(master), QStringLiteral("„12,5x“ ist keine Zahl."));
    master.releaseRefusedInput(&control);
    master.holdRefusedInput(&control, QStringLiteral("„12,5x“ ist keine Zahl."));
    master.cancel();
    QVERIFY(master.refusedInputs().isEmpty());
    master.next();
    QCOMPARE(master.recNo(), 1);
}

// setText parses German number text: "600,5" uses a decimal comma, and in "1.234,56" the dot
// groups thousands. asInteger rounds halves to even, so 600.5 gives 600 and 601.5 gives 602.
// cancel() brings back the posted 600.5.
void TableTest::postStoresAndCancelRestores() {
    Fleet fleet;
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    fuel.append();
    fuel.setText(fuel.requireField(QStringLiteral("Km")), QStringLiteral("600,5"));
    fuel.setText(fuel.requireField(QStringLiteral("Literpreis")), QStringLiteral("1.234,56"));
    fuel.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("B-XY 1"));
    fuel.post();
    QCOMPARE(fuel.asFloat(QStringLiteral("Km")), 600.5);
    QCOMPARE(fuel.asInteger(QStringLiteral("Km")), 600); // halves to even
    QCOMPARE(fuel.displayText(fuel.requireField(QStringLiteral("Literpreis"))),
             QStringLiteral("1.234,56"));
    fuel.edit();
    fuel.setValue(QStringLiteral("Km"), 601.5);
    QCOMPARE(fuel.asInteger(QStringLiteral("Km")), 602);
    fuel.cancel();
    QCOMPARE(fuel.asFloat(QStringLiteral("Km")), 600.5);
    // A new record left untouched is dropped by the next move, also when it
    // started with values of its own.
    fuel.onNewRecord = [](DataSet& d) {
        d.setValue(QStringLiteral("Fahrer"), QStringLiteral("Vorgabe"));
    };
    fuel.append();
    QCOMPARE(fuel.asString(QStringLiteral("Fahrer")), QStringLiteral("Vorgabe"));
    QCOMPARE(fuel.recordCount(), 2);
    fuel.first();
    QCOMPARE(fuel.recordCount(), 1);
}

// Each row names a table, one field to fill, its value, and a word the refusal message must
// contain: the required field left empty.
void TableTest::refusedPostKeepsTheRecordInEditMode_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("vehicle without plate") << "Master.db"
                                           << "Marke"
                                           << "Opel"
                                           << "Kennzeichen";
    QTest::newRow("appointment without date") << "Termine.DB"
                                              << "Fahrzeug"
                                              << "A-1"
                                              << "Datum";
    QTest::newRow("person without first name") << "Personen.db"
                                               << "Name"
                                               << "Huber"
                                               << "Vorname";
}

// After a refused post the record must stay in Insert with the typed value intact. Otherwise a
// failed save would lose the user's input.
void TableTest::refusedPostKeepsTheRecordInEditMode() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, messagePart);
    Fleet fleet;
    Table t(fleet.path(), table);
    t.open();
    t.append();
    t.setValue(field, value);
    try {
        t.post();
        QFAIL("the post was not refused");
    } catch (const EngineError& e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
    QCOMPARE(t.state(), DataSet::State::Insert);
    QCOMPARE(t.asString(field), value); // nothing typed is lost
}

// With the link on Kennzeichen, the detail shows only the refuellings of the master's current
// vehicle: A-1 gives 10 and 30, and B-2 gives 20.
void TableTest::detailFollowsEveryMoveOfTheMaster() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    master.open();
    fuel.open();
    addVehicle(master, QStringLiteral("A-1"));
    addVehicle(master, QStringLiteral("B-2"));
    addRefuelling(fuel, QStringLiteral("A-1"), 10);
    addRefuelling(fuel, QStringLiteral("B-2"), 20);
    addRefuelling(fuel, QStringLiteral("A-1"), 30);
    fuel.setIndexFieldNames({QStringLiteral("Kennzeichen")});
    fuel.setMasterLink(&master, {QStringLiteral("Kennzeichen")});
    master.first();
    QCOMPARE(columnValues(fuel, QStringLiteral("Liter")), (QStringList{"10", "30"}));
    master.next();
    QCOMPARE(columnValues(fuel, QStringLiteral("Liter")), (QStringList{"20"}));
    // A pending change of the detail is saved before the master moves.
    fuel.first();
    fuel.edit();
    fuel.setValue(QStringLiteral("Liter"), 25.0);
    master.prior();
    master.next();
    QCOMPARE(columnValues(fuel, QStringLiteral("Liter")), (QStringList{"25"}));
}

// "Termine" is opened without its extension. The appointments are added as Z-9, then A-1. With the
// link active, only Z-9, the master's sole vehicle, is visible.
void TableTest::liftedLinkShowsAllRowsInIndexOrder() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    Table dates(fleet.path(), QStringLiteral("Termine")); // found without its extension
    master.open();
    dates.open();
    for (const char* plate : {"Z-9", "A-1"}) {
        dates.append();
        dates.setValue(QStringLiteral("Fahrzeug"), QString::fromLatin1(plate));
        dates.setValue(QStringLiteral("Datum"), QDate(1999, 3, 10));
        dates.post();
    }
    addVehicle(master, QStringLiteral("Z-9"));
    dates.setIndexFieldNames({QStringLiteral("Fahrzeug")});
    dates.setMasterLink(&master, {QStringLiteral("Kennzeichen")});
    QCOMPARE(dates.recordCount(), 1);
    // Lifting the link shows every row in index order on Fahrzeug, so A-1 comes before Z-9. The
    // date displays as dd.MM.yyyy. Turning the link back on filters to Z-9 again.
    dates.setLinkActive(false);
    QCOMPARE(columnValues(dates, QStringLiteral("Fahrzeug")), (QStringList{"A-1", "Z-9"}));
    QCOMPARE(dates.asString(QStringLiteral("Datum")), QStringLiteral("10.03.1999"));
    dates.setLinkActive(true);
    QCOMPARE(columnValues(dates, QStringLiteral("Fahrzeug")), (QStringList{"Z-9"}));
}

// append() on a linked detail copies the master's key into Kennzeichen. Posting a different key
// takes the row out of the filtered view, so the count drops from 1 to 0.
void TableTest::newDetailRowTakesTheMasterKey() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    Table repairs(fleet.path(), QStringLiteral("Reparatur.db"));
    master.open();
    repairs.open();
    addVehicle(master, QStringLiteral("M-AB 123"));
    repairs.setIndexFieldNames({QStringLiteral("Kennzeichen")});
    repairs.setMasterLink(&master, {QStringLiteral("Kennzeichen")});
    repairs.append();
    QCOMPARE(repairs.asString(QStringLiteral("Kennzeichen")), QStringLiteral("M-AB 123"));
    repairs.setValue(QStringLiteral("Kosten"), 99.5);
    repairs.post();
    QCOMPARE(repairs.recordCount(), 1);
    // Changing the key moves the row out of this vehicle's view.
    repairs.edit();
    repairs.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("X-1"));
    repairs.post();
    QCOMPARE(repairs.recordCount(), 0);
}

// The two-field link pairs master Index with Nummer and master Kennzeichen with Fahrzeug. After
// post, Index holds a positive number. The second cash row has the same plate but Nummer index+5,
// so only the first row matches.
void TableTest::cashBookMatchesOnNumberAndPlate() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    Table cash(fleet.path(), QStringLiteral("Kasse.db"));
    master.open();
    cash.open();
    addVehicle(master, QStringLiteral("A-1"));
    const qint64 index = master.asInteger(QStringLiteral("Index"));
    QVERIFY(index > 0);
    for (qint64 number : {index, index + 5}) {
        cash.append();
        cash.setValue(QStringLiteral("Nummer"), number);
        cash.setValue(QStringLiteral("Fahrzeug"), QStringLiteral("A-1"));
        cash.setValue(QStringLiteral("Betrag"), 10.0);
        cash.post();
    }
    cash.setIndexFieldNames({QStringLiteral("Nummer"), QStringLiteral("Fahrzeug")});
    cash.setMasterLink(&master, {QStringLiteral("Index"), QStringLiteral("Kennzeichen")});
    QCOMPARE(cash.recordCount(), 1);
    QCOMPARE(cash.asInteger(QStringLiteral("Nummer")), index);
}

// Each of these tables takes a 15-character plate in Kennzeichen or Fahrzeug. Datum is set only
// where the field exists, since Termine requires it. One more character is refused already by
// setValue, before any post.
void TableTest::longPlatesKeepTheirFuelAndRepairRows() {
    Fleet fleet;
    const QString plate = QStringLiteral("WES-XY 12345678"); // 15 characters
    QCOMPARE(plate.size(), 15);
    for (const char* name : {"Tanken.db", "Reparatur.db", "Termine.DB", "Kasse.db"}) {
        Table t(fleet.path(), QString::fromLatin1(name));
        t.open();
        t.append();
        const QString key = t.fieldIndex(QStringLiteral("Kennzeichen")) >= 0
                                ? QStringLiteral("Kennzeichen")
                                : QStringLiteral("Fahrzeug");
        t.setValue(key, plate);
        if (t.fieldIndex(QStringLiteral("Datum")) >= 0)
            t.setValue(QStringLiteral("Datum"), QDate(2026, 1, 2));
        t.post();
        QCOMPARE(t.asString(key), plate);
        t.edit();
        QVERIFY_THROWS_EXCEPTION(EngineError, t.setValue(key, plate + QLatin1Char('X')));
    }
}

// Deleting with no current record throws an EngineError whose message mentions the empty table
// ("leeren Tabelle").
void TableTest::deletingOnAnEmptyTableFailsClearly() {
    Fleet fleet;
    Table dates(fleet.path(), QStringLiteral("Termine.DB"));
    dates.open();
    try {
        dates.deleteRecord();
        QFAIL("no error");
    } catch (const EngineError& e) {
        QVERIFY(e.message().contains(QStringLiteral("leeren Tabelle")));
    }
}

// An Abort thrown in beforeDelete stops the delete and reaches the caller, and the record stays.
// Setting the hook to nullptr removes it. afterDelete runs once the row is gone.
void TableTest::beforeDeleteAbortKeepsTheRecord() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    master.open();
    addVehicle(master, QStringLiteral("A-1"));
    int asked = 0;
    master.beforeDelete = [&](DataSet&) {
        ++asked;
        throw Abort();
    };
    QVERIFY_THROWS_EXCEPTION(Abort, master.deleteRecord());
    QCOMPARE(asked, 1);
    QCOMPARE(master.recordCount(), 1);
    bool after = false;
    master.beforeDelete = nullptr;
    master.afterDelete = [&](DataSet&) {
        after = true;
    };
    master.deleteRecord();
    QVERIFY(after);
    QCOMPARE(master.recordCount(), 0);
}

// B-2 is current right after it is added, so index is its number. moveCurrentRecordTo copies the
// current record, Index included, into the archive and deletes it from Master.
void TableTest::movingToTheArchiveIsAllOrNothing() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    Table archive(fleet.path(), QStringLiteral("Archiv.db"));
    master.open();
    archive.open();
    addVehicle(master, QStringLiteral("A-1"), QStringLiteral("Opel"));
    addVehicle(master, QStringLiteral("B-2"), QStringLiteral("Ford"));
    const qint64 index = master.asInteger(QStringLiteral("Index"));
    master.moveCurrentRecordTo(archive);
    QCOMPARE(columnValues(master, QStringLiteral("Kennzeichen")), (QStringList{"A-1"}));
    QCOMPARE(columnValues(archive, QStringLiteral("Kennzeichen")), (QStringList{"B-2"}));
    archive.first();
    QCOMPARE(archive.asString(QStringLiteral("Marke")), QStringLiteral("Ford"));
    QCOMPARE(archive.asInteger(QStringLiteral("Index")), index); // keeps its number

    // A refused delete leaves both tables as they were.
    master.beforeDelete = [](DataSet&) {
        throw Abort();
    };
    QVERIFY_THROWS_EXCEPTION(Abort, master.moveCurrentRecordTo(archive));
    QCOMPARE(master.recordCount(), 1);
    QCOMPARE(archive.recordCount(), 1);
}

// Vorlagen has 10 fields, and field 6 is Zustand. visibleFields returns field indices, so after
// hiding all and showing field 3, the list is {3}.
void TableTest::hiddenFieldsLeaveTheVisibleList() {
    Fleet fleet;
    Table templates(fleet.path(), QStringLiteral("Vorlagen.db"));
    templates.open();
    QCOMPARE(templates.fieldCount(), 10);
    QCOMPARE(templates.field(6).name, QStringLiteral("Zustand"));
    templates.setAllFieldsVisible(false);
    templates.setFieldVisible(templates.field(3).name, true);
    QCOMPARE(templates.visibleFields(), (QList<int>{3}));
}

// Required field names are checked when the table opens. If the check fails, open throws an error
// that names the field, and the table stays inactive. A table file that does not exist also makes
// open throw.
void TableTest::openingWithoutABoundFieldFails() {
    Fleet fleet;
    Table t(fleet.path(), QStringLiteral("xy.db"));
    t.setRequiredFieldNames({QStringLiteral("Kennzeichen")});
    try {
        t.open();
        QFAIL("opened");
    } catch (const EngineError& e) {
        QVERIFY(e.message().contains(QStringLiteral("Kennzeichen")));
    }
    QVERIFY(!t.isActive());
    Table missing(fleet.path(), QStringLiteral("Gibtsnicht.db"));
    QVERIFY_THROWS_EXCEPTION(EngineError, missing.open());
}

// The first Table is destroyed at the end of the block, so the second reads only what was saved.
// It opens "PERSONEN" in upper case without an extension and still finds the table. The quotes in
// the first name survive, and the unset Klasse 1 reads false.
void TableTest::savedRecordsSurviveReopening() {
    Fleet fleet;
    {
        Table persons(fleet.path(), QStringLiteral("Personen.db"));
        persons.open();
        persons.append();
        persons.setValue(QStringLiteral("Name"), QStringLiteral("Müller"));
        persons.setValue(QStringLiteral("Vorname"), QStringLiteral("Jürgen \"Jo\""));
        persons.setValue(QStringLiteral("Klasse 3"), true);
        persons.post();
    }
    Table persons(fleet.path(), QStringLiteral("PERSONEN"));
    persons.open();
    QCOMPARE(persons.recordCount(), 1);
    QCOMPARE(persons.asString(QStringLiteral("Vorname")), QStringLiteral("Jürgen \"Jo\""));
    QVERIFY(persons.asBoolean(QStringLiteral("Klasse 3")));
    QVERIFY(!persons.asBoolean(QStringLiteral("Klasse 1")));
}

// rollbackTransaction undoes all three posts and reloads the rows, so recordCount drops to 0. The
// two posts made under commitTransaction are seen by a separately opened Table.
void TableTest::manyPostsAsOneTransaction() {
    Fleet fleet;
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    fuel.beginTransaction();
    for (int i = 0; i < 3; ++i)
        addRefuelling(fuel, QStringLiteral("A-1"), 10.0 * i);
    fuel.rollbackTransaction();
    QCOMPARE(fuel.recordCount(), 0); // undone, and the rows read again
    fuel.beginTransaction();
    addRefuelling(fuel, QStringLiteral("A-1"), 40);
    addRefuelling(fuel, QStringLiteral("B-2"), 50);
    fuel.commitTransaction();
    Table check(fleet.path(), QStringLiteral("Tanken.db"));
    check.open();
    QCOMPARE(check.recordCount(), 2);
}

QTEST_GUILESS_MAIN(TableTest)
#include "tst_table.moc"
