// Query objects and batch copies: the dialect over real table files, reading
// on demand, the read lock that never blocks the program's own writes,
// aggregates, and copy and append modes.
#include "store/BatchMove.h"
#include "store/Connection.h"
#include "store/DataSetModel.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "store/TableFiles.h"
#include "support/TempFolder.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// Each test builds its own Fleet, so every test starts from the tables that withTables() sets up
// under this fixture's path().
struct Fleet : test::TempFolder {
    Fleet() { withTables(); }

    // Writes straight to Tanken.db through a Connection inside one BEGIN/COMMIT, so thousands of
    // rows commit once. For example, i = 7 gives plate "HH-QV 7", driver "Müller, Jürgen" (odd i)
    // and Durchschnitt 5.0 + 7 % 7 = 5.0. When i is a multiple of 5, parameter 3 is not bound for
    // that row.
    void fillFuel(int rows) {
        Connection c(QDir(path()).filePath(QStringLiteral("Tanken.db")));
        c.exec(QStringLiteral("BEGIN"));
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Tanken (Kennzeichen, Fahrer, Durchschnitt) VALUES (?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            st.bindText(1, QStringLiteral("HH-QV %1").arg(i % 10));
            st.bindText(2, i % 2 ? QStringLiteral("Müller, Jürgen")
                                 : QStringLiteral("Öztürk, Mehmet"));
            if (i % 5)
                st.bind(3, 5.0 + i % 7);
            st.run();
        }
        c.exec(QStringLiteral("COMMIT"));
    }
};

// The Query belongs to parent before open() runs, so if open() throws, the parent still deletes
// it.
Query* query(const Fleet& fleet, const QString& text, QObject* parent) {
    auto* q = new Query(parent);
    q->setFolder(fleet.path());
    q->setSql(text);
    q->open();
    return q;
}

} // namespace

class QueryTest : public QObject {
    Q_OBJECT
private slots:
    void readsOnlyAsFarAsAsked();
    void writesToATableBeingReadAreNotBlocked();
    void resultFieldsKeepTheirTypes();
    void aggregatesMatchTheLoopOverTheRows();
    void onlyRowReturningStatementsRun_data();
    void onlyRowReturningStatementsRun();
    void resultsCannotBeEdited();
    void copyReplacesTheTargetWithTheResult();
    void copyRefusesAnOpenTargetAndKeepsIt();
    void appendMatchesFieldsByPosition();
    void gridReadsMoreRowsAsItScrolls();
    void queriesStopAtTheMemoryCeiling_data();
    void queriesStopAtTheMemoryCeiling();
    void streamedRowsAreNotKept();
    void progressCallbackCancelsTheStatement();
};

namespace {

// A recursive CTE with no stop condition, so its rows end only through LIMIT, the memory ceiling
// or cancellation. The trailing space lets each test append its own SELECT directly.
const QString Endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n) ");

// The ceiling for one test.
struct CeilingScope {
    // Saves the process-wide ceiling before replacing it, so that the destructor can put it back.
    explicit CeilingScope(qint64 bytes) : old(Query::memoryCeiling()) {
        Query::setMemoryCeiling(bytes);
    }
    // Runs on every exit from the test, including an early return from QFAIL, so later tests see
    // the old ceiling again.
    ~CeilingScope() { Query::setMemoryCeiling(old); }
    qint64 old;
};

} // namespace

// Queries that would grow without bound stop with a German message instead
// of taking the machine's memory.
void QueryTest::queriesStopAtTheMemoryCeiling_data() {
    // Each row grows memory in a different way: one value of 300,000,000 bytes, a sort that must
    // hold all of an endless input, a grouping over 60^4 = 12,960,000 joined combinations, and a
    // result whose rows are all kept.
    QTest::addColumn<QString>("text");
    QTest::newRow("huge value") << "SELECT randomblob(300000000) AS b FROM Tanken";
    QTest::newRow("endless recursion, sorted")
        << Endless + "SELECT i, randomblob(500) AS b FROM n ORDER BY random()";
    QTest::newRow("four-way self-join, grouped")
        << "SELECT a.Fahrer || b.Fahrer || c.Fahrer || d.Fahrer || randomblob(100) AS k, "
           "COUNT(*) AS n FROM Tanken a, Tanken b, Tanken c, Tanken d GROUP BY k";
    QTest::newRow("endless recursion, rows kept")
        << Endless + "SELECT i, randomblob(500) AS b FROM n";
}

void QueryTest::queriesStopAtTheMemoryCeiling() {
    QFETCH(QString, text);
    Fleet fleet;
    fleet.fillFuel(60);
    // 48 * 1024 * 1024 = 50,331,648 bytes. This is far below what every data row needs, yet enough
    // for the 60 fuel rows.
    const CeilingScope ceiling(48 * 1024 * 1024);
    Query q;
    q.setFolder(fleet.path());
    q.setSql(text);
    try {
        // Some rows fail inside open() and others fail only while fetchAll() reads. Both paths
        // must end in EngineError.
        q.open();
        q.fetchAll();
        QFAIL("the query ran to its end");
    } catch (const EngineError& e) {
        // Either of two wordings is accepted. The actual message is printed if neither matches.
        QVERIFY2(e.message().contains("MB Arbeitsspeicher") ||
                     e.message().contains("6 MB; so viel Arbeitsspeicher"),
                 qPrintable(e.message()));
    }
    // After the failure the query must not offer more rows to fetch.
    QVERIFY(!q.canFetchMore());
}

void QueryTest::streamedRowsAreNotKept() {
    Fleet fleet;
    fleet.fillFuel(10);
    // 200,000 rows of about 400 hex characters each come to roughly 80 MB. Finishing under a 16
    // MiB ceiling shows that streamRows hands each row to the callback without keeping it.
    const CeilingScope ceiling(16 * 1024 * 1024);
    Query q;
    q.setFolder(fleet.path());
    q.setSql(Endless + "SELECT i, hex(randomblob(200)) AS b FROM n LIMIT 200000");
    q.open();
    qint64 rows = 0;
    qint64 last = 0;
    q.streamRows([&](const Row& row) {
        ++rows;
        last = row.value(0).toLongLong();
    });
    // The counts show that no row was dropped. The last value equal to 200,000 shows that the rows
    // arrived in the recursion's order, 1 to 200000.
    QCOMPARE(rows, 200000);
    QCOMPARE(last, 200000);
    // The query is no longer active once streaming reaches the end.
    QVERIFY(!q.isActive());
}

void QueryTest::progressCallbackCancelsTheStatement() {
    Fleet fleet;
    Query q;
    q.setFolder(fleet.path());
    // COUNT(*) must consume the whole endless input before it yields a row, so open() itself is
    // the call that gets cancelled.
    q.setSql(Endless + "SELECT COUNT(*) AS n FROM n");
    int calls = 0;
    // The callback asks for cancellation on its 50th call. calls staying at exactly 50 shows that
    // the callback is not called again after cancelling.
    q.setProgressCallback([&] { return ++calls == 50; });
    try {
        q.open();
        QFAIL("the endless query ended");
    } catch (const EngineError& e) {
        QCOMPARE(e.message(), QStringLiteral("Die Abfrage wurde abgebrochen."));
    }
    QCOMPARE(calls, 50);
}

void QueryTest::readsOnlyAsFarAsAsked() {
    Fleet fleet;
    fleet.fillFuel(5000);
    QObject owner;
    Query* q = query(fleet, QStringLiteral("SELECT * FROM Tanken"), &owner);
    // Opening reads only part of the 5000 rows. The first/eof/next loop below pulls in the rest.
    QVERIFY(q->fetchedRecordCount() < 5000);
    QVERIFY(q->canFetchMore());
    int n = 0;
    for (q->first(); !q->eof(); q->next())
        ++n;
    QCOMPARE(n, 5000);
    // Once the loop has passed the end, recordCount reports the full 5000 and nothing is left to
    // fetch.
    QCOMPARE(q->recordCount(), 5000);
    QVERIFY(!q->canFetchMore());
}

void QueryTest::writesToATableBeingReadAreNotBlocked() {
    Fleet fleet;
    fleet.fillFuel(3000);
    QObject owner;
    // The dialect accepts the file name with its extension as a table name.
    Query* q = query(fleet, QStringLiteral("SELECT * FROM Tanken.db"), &owner);
    QVERIFY(q->canFetchMore()); // the statement is open: a read lock on Tanken.db
    // A Table on the same file that the still-open query is reading.
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    fuel.append();
    fuel.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("NEU-1"));
    fuel.post(); // would wait for the lock and fail if the query kept it
    QCOMPARE(fuel.recordCount(), 3001);
    QCOMPARE(q->recordCount(), 3000); // the query keeps the result it had
}

// Writes one dated row so that the query's result types can be checked against a known source
// column.
void QueryTest::resultFieldsKeepTheirTypes() {
    Fleet fleet;
    Table dates(fleet.path(), QStringLiteral("Termine.DB"));
    dates.open();
    dates.append();
    dates.setValue(QStringLiteral("Fahrzeug"), QStringLiteral("A-1"));
    dates.setValue(QStringLiteral("Datum"), QDate(1999, 3, 10));
    dates.post();
    QObject owner;
    // The date literal is written as day.month.year in double quotes. The row dated 10.03.1999
    // passes the >= 01.03.1999 filter.
    Query* q = query(fleet,
                     QStringLiteral("SELECT Fahrzeug AS Wagen, Datum, COUNT(*) AS Anzahl, "
                                    "Fahrzeug || '!' AS Ausruf FROM Termine WHERE Datum >= "
                                    "\"01.03.1999\" GROUP BY Fahrzeug, Datum"),
                     &owner);
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->field(0).name, QStringLiteral("Wagen"));
    QCOMPARE(q->field(0).type, FieldType::Text);
    // The alias Wagen keeps the text size of its source column Fahrzeug. COUNT yields Integer and
    // concatenation yields Text.
    QCOMPARE(q->field(0).size, 15);
    QCOMPARE(q->field(1).type, FieldType::Date);
    QCOMPARE(q->asString(QStringLiteral("Datum")), QStringLiteral("10.03.1999"));
    QCOMPARE(q->field(2).type, FieldType::Integer);
    QCOMPARE(q->field(3).type, FieldType::Text);
    QCOMPARE(q->asString(QStringLiteral("Ausruf")), QStringLiteral("A-1!"));
}

void QueryTest::aggregatesMatchTheLoopOverTheRows() {
    Fleet fleet;
    fleet.fillFuel(1234);
    QObject owner;
    // Müller rows come from odd i, so 617 of the 1234 rows match.
    Query* q = query(
        fleet, QStringLiteral("SELECT * FROM Tanken WHERE Fahrer = \"Müller, Jürgen\""), &owner);
    double sum = 0;
    int count = 0;
    for (q->first(); !q->eof(); q->next()) {
        sum += q->asFloat(QStringLiteral("Durchschnitt"));
        ++count;
    }
    const QVariantList totals =
        q->aggregate({QStringLiteral("TOTAL(\"Durchschnitt\")"), QStringLiteral("COUNT(*)")});
    QCOMPARE(totals.size(), 2);
    QCOMPARE(totals[0].toDouble(), sum);
    QCOMPARE(totals[1].toInt(), count);
    // An empty result: zero and zero.
    Query* none = query(fleet, QStringLiteral("SELECT * FROM Tanken WHERE Fahrer = \"x\""), &owner);
    const QVariantList empty =
        none->aggregate({QStringLiteral("TOTAL(\"Durchschnitt\")"), QStringLiteral("COUNT(*)")});
    // TOTAL returns 0.0 rather than NULL over no rows, so both checks hold without special cases.
    QCOMPARE(empty[0].toDouble(), 0.0);
    QCOMPARE(empty[1].toInt(), 0);
}

void QueryTest::onlyRowReturningStatementsRun_data() {
    // The "two statements" row begins with a SELECT but carries a DELETE. The "update" row is
    // lower case, so keyword case makes no difference.
    QTest::addColumn<QString>("text");
    QTest::newRow("delete") << "DELETE FROM Tanken";
    QTest::newRow("drop") << "DROP TABLE Tanken";
    QTest::newRow("two statements") << "SELECT * FROM Tanken; DELETE FROM Tanken";
    QTest::newRow("update") << "update Tanken set Liter = 0";
}

void QueryTest::onlyRowReturningStatementsRun() {
    QFETCH(QString, text);
    Fleet fleet;
    fleet.fillFuel(10);
    Query q;
    q.setFolder(fleet.path());
    q.setSql(text);
    // Rejection happens at open(), and the query stays inactive afterwards.
    QVERIFY_THROWS_EXCEPTION(EngineError, q.open());
    QVERIFY(!q.isActive());
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.open();
    // The table still holds all 10 rows, so no part of any rejected text ran, including the DELETE
    // after the SELECT.
    QCOMPARE(fuel.recordCount(), 10);
}

void QueryTest::resultsCannotBeEdited() {
    Fleet fleet;
    fleet.fillFuel(3);
    QObject owner;
    Query* q = query(fleet, QStringLiteral("SELECT * FROM Tanken"), &owner);
    // A query result is read-only, so edit, append and delete each throw EngineError.
    QVERIFY_THROWS_EXCEPTION(EngineError, q->edit());
    QVERIFY_THROWS_EXCEPTION(EngineError, q->append());
    QVERIFY_THROWS_EXCEPTION(EngineError, q->deleteRecord());
}

void QueryTest::copyReplacesTheTargetWithTheResult() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    master.open();
    for (const char* plate : {"Z-1", "Öz-2", "A-3", "O-4"}) {
        master.append();
        master.setValue(QStringLiteral("Kennzeichen"), QString::fromUtf8(plate));
        master.post();
    }
    master.close();
    QObject owner;
    Query* sorted =
        query(fleet, QStringLiteral("SELECT * FROM Master.db ORDER BY Kennzeichen ASC"), &owner);
    // The copy must carry over the rows in the query's order, the field definitions and the
    // counter values.
    BatchMove::copy(*sorted, fleet.path(), QStringLiteral("Ergebnis.db"));
    Table result(fleet.path(), QStringLiteral("Ergebnis.db"));
    result.open();
    QStringList plates;
    for (result.first(); !result.eof(); result.next())
        plates << result.asString(QStringLiteral("Kennzeichen"));
    QCOMPARE(plates, (QStringList{"A-3", "O-4", "Öz-2", "Z-1"})); // German order
    QCOMPARE(result.fields().size(), master.fields().size());
    for (int i = 0; i < result.fieldCount(); ++i) {
        QCOMPARE(result.field(i).name, master.field(i).name);
        QCOMPARE(result.field(i).type, master.field(i).type);
        QCOMPARE(result.field(i).size, master.field(i).size);
    }
    // Counters keep their values: the last row, "Z-1", was entered first.
    QCOMPARE(result.asInteger(QStringLiteral("Index")), 1);
    result.close();
    // A second copy replaces the first completely.
    Query* one =
        query(fleet, QStringLiteral("SELECT Kennzeichen FROM Master WHERE Kennzeichen = \"A-3\""),
              &owner);
    BatchMove::copy(*one, fleet.path(), QStringLiteral("Ergebnis.db"));
    result.open();
    QCOMPARE(result.recordCount(), 1);
    QCOMPARE(result.fieldCount(), 1);
    // Opens the copied file with a raw Connection to count the indexes in its schema directly.
    Connection check(tablefiles::locate(fleet.path(), QStringLiteral("Ergebnis.db")));
    Statement indexes =
        check.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"));
    QVERIFY(indexes.step());
    QCOMPARE(indexes.value(0).toInt(), 0);
}

void QueryTest::copyRefusesAnOpenTargetAndKeepsIt() {
    Fleet fleet;
    fleet.fillFuel(5);
    QObject owner;
    Query* q = query(fleet, QStringLiteral("SELECT * FROM Tanken"), &owner);
    // The target is named without an extension and is then opened as Ergebnis.db.
    BatchMove::copy(*q, fleet.path(), QStringLiteral("Ergebnis"));
    Table result(fleet.path(), QStringLiteral("Ergebnis.db"));
    result.open();
    Query* other = query(fleet, QStringLiteral("SELECT Fahrer FROM Tanken"), &owner);
    try {
        // The copy must throw while a Table holds the target open. The error names the file.
        BatchMove::copy(*other, fleet.path(), QStringLiteral("Ergebnis.db"));
        QFAIL("copied over an open table");
    } catch (const EngineError& e) {
        QVERIFY(e.message().contains(QStringLiteral("Ergebnis.db")));
    }
    // The refused copy left the earlier result untouched: all fields of Tanken and its 5 rows.
    QCOMPARE(result.fieldCount(), 9); // the fields of Tanken
    QCOMPARE(result.recordCount(), 5);
}

void QueryTest::appendMatchesFieldsByPosition() {
    Fleet fleet;
    Table master(fleet.path(), QStringLiteral("Master.db"));
    master.open();
    master.append();
    master.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 1"));
    master.setValue(QStringLiteral("Personen"), true);
    master.setValue(QStringLiteral("Bemerkungen"), QStringLiteral("zweiter Halter"));
    master.post();
    Table archive(fleet.path(), QStringLiteral("Archiv.db"));
    archive.open();
    // Appending twice adds the row twice rather than replacing it. Reading the values back by name
    // shows that these three fields line up between the two tables.
    BatchMove::append(master, archive);
    BatchMove::append(master, archive);
    QCOMPARE(archive.recordCount(), 2);
    archive.last();
    QCOMPARE(archive.asString(QStringLiteral("Kennzeichen")), QStringLiteral("HH-QV 1"));
    QVERIFY(archive.asBoolean(QStringLiteral("Personen")));
    QCOMPARE(archive.asString(QStringLiteral("Bemerkungen")), QStringLiteral("zweiter Halter"));
}

void QueryTest::gridReadsMoreRowsAsItScrolls() {
    Fleet fleet;
    fleet.fillFuel(3000);
    QObject owner;
    Query* q = query(fleet, QStringLiteral("SELECT * FROM Tanken"), &owner);
    DataSetModel model;
    // Every row the views hear of comes with its signal.
    int announced = 0;
    // The count of rows announced through signals must always equal rowCount, so views never see
    // rows they were not told about.
    connect(&model, &QAbstractItemModel::rowsInserted, &model,
            [&](const QModelIndex&, int first, int last) { announced += last - first + 1; });
    // A reset sets the count to whatever the model holds after it.
    connect(&model, &QAbstractItemModel::modelReset, &model, [&] { announced = model.rowCount(); });
    model.setDataSet(q);
    const int first = model.rowCount(); // nothing read until a view asks
    QCOMPARE(announced, first);
    QVERIFY(first < 3000);
    // Each fetchMore reads another batch until the query reports no more rows.
    QVERIFY(model.canFetchMore({}));
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), 3000);
    QCOMPARE(announced, 3000);
    // Rows read by a loop elsewhere reach the grid, too.
    Query* again = query(fleet, QStringLiteral("SELECT * FROM Tanken"), &owner);
    model.setDataSet(again);
    // The rows are read by moving the query itself rather than through the model. The model's
    // rowCount and the announced count must still reach 3000.
    again->last();
    QCOMPARE(model.rowCount(), 3000);
    QCOMPARE(announced, 3000);
}

// The model is tested without any view, so a GUI-less main is enough. The moc output is included
// because the Q_OBJECT test class lives in this .cpp file.
QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
