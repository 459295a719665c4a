/*
 * Tests the translation of the local query dialect into SQLite SQL and runs the translated text
 * against small table files written to a temporary folder. initTestCase builds the folder once,
 * one SQLite file per table, and a FolderCatalog over it; the slots share both, so a slot that
 * rewrites a file must not depend on what earlier rows left there. runQuery follows the whole
 * path: translateLocalSql resolves names through the catalog and returns SQL plus attachments,
 * each attachment is attached to a fresh in-memory connection with the German functions
 * registered, and errors from translation, attaching, preparing or stepping land in
 * QueryResult.error. Other slots check rejections and their German wording with line and column,
 * date conversion, and the mapping of offsets back to the user's text.
 */
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/FieldDef.h"
#include "store/GermanText.h"
#include "store/LocalSql.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace qv;

namespace {

// A catalog over the table files of one folder: "<Name>.db" in any case holds
// one SQL table. Test-only; the engine brings its own.
class FolderCatalog : public SqlCatalog {
public:
    // The folder is only stored; each lookup lists it anew, so files created after construction
    // are found.
    explicit FolderCatalog(QString folder) : m_folder(std::move(folder)) {}

    // Strips one ".db" in any case, then scans for a file whose suffix is "db" in any case and
    // whose complete base name matches case-insensitively, so "termine" finds "Termine.DB" and
    // "master.DB" finds "Master.db". The first match in listing order is read; no match gives
    // nullopt.
    std::optional<SqlTableInfo> findTable(const QString& typedName) const override {
        QString base = typedName;
        if (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            base.chop(3);
        const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            if (file.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0 &&
                file.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
                return readTable(file.absoluteFilePath());
        }
        return std::nullopt;
    }

private:
    // Opens the file read-only and takes the first table not named like "sqlite%", which skips the
    // sqlite_sequence table that AUTOINCREMENT creates. The German functions are not registered
    // here, so this LIKE is SQLite's own. Results of open and prepare are not checked.
    static SqlTableInfo readTable(const QString& path) {
        SqlTableInfo info;
        info.filePath = path;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                           "name NOT LIKE 'sqlite%'",
                           -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            info.innerName = text(stmt, 0);
        sqlite3_finalize(stmt);
        const QByteArray pragma =
            QStringLiteral("PRAGMA table_info(\"%1\")").arg(info.innerName).toUtf8();
        sqlite3_prepare_v2(db, pragma.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            info.fields << fieldFromDeclaration(text(stmt, 1), text(stmt, 2),
                                                sqlite3_column_int(stmt, 5) != 0,
                                                sqlite3_column_int(stmt, 3) != 0);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return info;
    }

    // sqlite3_column_text gives a null pointer for NULL, which reads as an empty QString here.
    static QString text(sqlite3_stmt* stmt, int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
    }

    QString m_folder;
};

// An empty error means success; columns holds the names SQLite reports, so an AS alias replaces
// the expression, and each row holds every value as text.
struct QueryResult {
    QString error;
    QStringList columns;
    QList<QStringList> rows;

    // Looks the name up exactly; an unknown name gives a marker in every row, so the comparison
    // fails visibly. With no rows the result is empty whatever the name, and a missing value in a
    // short row reads as an empty string.
    QStringList column(const QString& name) const {
        const int index = int(columns.indexOf(name));
        QStringList values;
        for (const QStringList& row : rows)
            values << (index >= 0 ? row.value(index) : QStringLiteral("<no column %1>").arg(name));
        return values;
    }
};

// Runs a text of the dialect as the engine does: translate, attach the named
// files to an in-memory connection, run, and word SQLite's errors in German.
QueryResult runQuery(const QString& text, const SqlCatalog& catalog) {
    QueryResult result;
    TranslatedSql translated;
    // Translation errors arrive as EngineError; the message is returned before any connection is
    // opened.
    try {
        translated = translateLocalSql(text, catalog);
    } catch (const EngineError& e) {
        result.error = e.message();
        return result;
    }
    sqlite3* db = nullptr;
    // The in-memory main database holds nothing; every table lives in an attached schema named by
    // the translation.
    sqlite3_open(":memory:", &db);
    // Must come before prepare, because the translated SQL uses COLLATE GERMAN and the tests
    // expect LIKE to follow the German rules.
    registerGermanTextFunctions(db);
    for (const AttachedTable& a : translated.attachments) {
        sqlite3_stmt* attach = nullptr;
        // The file path is bound as a parameter, so quotes or blanks in it need no escaping; only
        // the schema name is written into the statement text.
        const QByteArray sql = QStringLiteral("ATTACH ? AS %1").arg(a.schema).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &attach, nullptr);
        const QByteArray file = a.table.filePath.toUtf8();
        sqlite3_bind_text(attach, 1, file.constData(), -1, SQLITE_TRANSIENT);
        // A failed attach records SQLite's message and the loop goes on, so a later failure
        // overwrites an earlier one; any recorded error skips the prepare below.
        if (sqlite3_step(attach) != SQLITE_DONE)
            result.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(attach);
    }
    const QByteArray utf8 = translated.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // sqliteErrorMessage receives the translation, the user's text, SQLite's English message and
    // SQLite's byte offset of the error, which can be -1; the tests expect a German message whose
    // line and column refer to the user's text.
    if (result.error.isEmpty() &&
        sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        result.error = sqliteErrorMessage(translated, text, QString::fromUtf8(sqlite3_errmsg(db)),
                                          sqlite3_error_offset(db));
    }
    // stmt stays null when the prepare failed or was skipped, leaving columns and rows empty.
    if (stmt) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            result.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        int rc;
        // Values are read as text, so reals come back in SQLite's rendering, such as "3.0" and
        // "17.75", and NULL becomes an empty string.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            result.rows << row;
        }
        // A step error happens at run time, so no offset is passed; -1 tells sqliteErrorMessage
        // there is no place in the text to name.
        if (rc != SQLITE_DONE)
            result.error =
                sqliteErrorMessage(translated, text, QString::fromUtf8(sqlite3_errmsg(db)), -1);
        sqlite3_finalize(stmt);
    }
    // Closing the connection also detaches the table files.
    sqlite3_close(db);
    return result;
}

// Creates the file if needed and runs the whole script. On a failed open QCOMPARE returns from
// this helper only; the SQLite message is copied before it is freed, and the connection is closed
// before the check so a failure does not leave the file open.
void createTable(const QString& folder, const QString& fileName, const QString& sql) {
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(fileName).toUtf8();
    QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// A small fleet in the layouts of the real tables. Vehicle "B-AB 12" is the
// current vehicle of the evaluation texts, "Müller, Hans" the driver.
void createFleet(const QString& folder) {
    // Five vehicles. Only the first has an Erstzulassung, declared TEXT, so a date-like value
    // there stays text in comparisons. The fifth driver's name contains a double quote, which
    // exercises quoting in both dialect and SQL.
    createTable(folder, "Master.db",
                "CREATE TABLE \"Master\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                "\"Kennzeichen\" TEXT(15) NOT NULL, \"Marke\" TEXT(40), \"Fahrer\" TEXT(80), "
                "\"Fahrgestell\" TEXT(30), \"Erstzulassung\" TEXT(15)); "
                "INSERT INTO \"Master\" VALUES "
                "(1, 'B-AB 12', 'Opel', 'Müller, Hans', 'WDB111', '01.02.1990'), "
                "(2, 'HH-X 512', 'Zastava', 'Öztürk, Ali', 'VF7222', ''), "
                "(3, 'M-QQ 7', 'Ärger-Mobil', 'Zander, Eva', 'ZFA333', ''), "
                "(4, 'K-LM 1200', 'Audi', 'müller, Gabi', 'WAU444', ''), "
                "(5, 'B-CD 3', 'Öko-Mobil', 'Meier, Jo\"hann', 'XYZ555', ''); ");
    // Betrag holds 60, 52.5, 48 and 28, so MIN and MAX are 28.0 and 60.0; Liter sums to 125 over
    // four rows, so AVG is 31.25. "Km-Stand" contains a minus sign and needs brackets in the
    // dialect; one Durchschnitt is NULL.
    createTable(folder, "Tanken.db",
                "CREATE TABLE \"Tanken\" (\"Kennzeichen\" TEXT(10), \"Fahrer\" TEXT(60), "
                "\"Km-Stand\" INTEGER, \"Km\" DOUBLE, \"Liter\" DOUBLE, \"Durchschnitt\" DOUBLE, "
                "\"Literpreis\" MONEY DOUBLE, \"Betrag\" MONEY DOUBLE); "
                "INSERT INTO \"Tanken\" VALUES "
                "('B-AB 12', 'Müller, Hans', 1000, 500, 40, 8, 1.5, 60), "
                "('B-AB 12', 'Zander, Eva', 1500, 500, 35, 7, 1.5, 52.5), "
                "('HH-X 512', 'Müller, Hans', 200, 400, 30, 7.5, 1.6, 48), "
                "('M-QQ 7', 'Öztürk, Ali', 100, 300, 20, NULL, 1.4, 28); ");
    // Three repair dates fall in March 1999 (the 1st, the 15th and the 31st, at 2000, 4000 and
    // 3000 km); 28 February and 1 April sit just outside, so a range over March tests both
    // inclusive ends.
    createTable(
        folder, "Reparatur.db",
        "CREATE TABLE \"Reparatur\" (\"Kennzeichen\" TEXT(12), \"Fahrer\" TEXT(160), "
        "\"Kilometerstand\" INTEGER, \"Art der Reparatur\" TEXT(255), \"Kosten\" MONEY DOUBLE, "
        "\"Reparaturtage\" SMALLINT, \"Ausfallkosten\" MONEY DOUBLE, \"Datum\" DATE TEXT); "
        "INSERT INTO \"Reparatur\" VALUES "
        "('B-AB 12', 'Müller, Hans', 1000, 'Bremsen', 100.5, 3, 0, '1999-02-28'), "
        "('B-AB 12', 'Zander, Eva', 2000, 'Ölwechsel', 20, 2, 0, '1999-03-01'), "
        "('B-AB 12', 'Zander, Eva', 3000, 'Auspuff', 50, 1, 0, '1999-03-31'), "
        "('HH-X 512', 'Müller, Hans', 4000, 'Reifen', 80, 1, 0, '1999-03-15'), "
        "('B-AB 12', 'Müller, Hans', 5000, 'Kupplung', 300, 4, 0, '1999-04-01'); ");
    // Zaehler runs 1 to 4. The plate "B-AB 12" has rows 1, 2 and 4 with amounts 10.25, 4.5 and 3,
    // summing to 17.75; row 4 is the only date before March 1999.
    createTable(folder, "Kasse.db",
                "CREATE TABLE \"Kasse\" (\"Nummer\" INTEGER, \"Zaehler\" INTEGER PRIMARY KEY "
                "AUTOINCREMENT, "
                "\"Datum\" DATE TEXT, \"Fahrzeug\" TEXT(15), \"Art\" TEXT(255), \"Betrag\" DOUBLE, "
                "\"Bemerkung\" TEXT(255)); "
                "INSERT INTO \"Kasse\" VALUES "
                "(1, 1, '1999-03-01', 'B-AB 12', 'Wäsche', 10.25, ''), "
                "(1, 2, '1999-03-15', 'B-AB 12', 'Parken', 4.5, ''), "
                "(2, 3, '1999-04-01', 'HH-X 512', 'Wäsche', 7, ''), "
                "(1, 4, '1998-12-31', 'B-AB 12', 'Wäsche', 3, ''); ");
    // The upper-case extension checks that the catalog matches ".DB" as well as ".db".
    createTable(folder, "Termine.DB",
                "CREATE TABLE \"Termine\" (\"Nummer\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                "\"Fahrzeug\" TEXT(15) NOT NULL, \"Datum\" DATE TEXT NOT NULL, \"Art\" TEXT(100), "
                "\"Bemerkung\" TEXT(255)); "
                "INSERT INTO \"Termine\" VALUES (1, 'B-AB 12', '1999-03-05', 'TÜV', ''), "
                "(2, 'M-QQ 7', '2000-01-10', 'Inspektion', ''); ");
    // Starts empty; quotedValuesComeBackUnchanged fills it anew for each of its rows.
    createTable(folder, "Namen.db", "CREATE TABLE \"Namen\" (\"Name\" TEXT(80)); ");
}

} // namespace

// Each private slot is a QtTest test function; a slot with the _data suffix fills the rows its
// namesake fetches, and initTestCase runs once before all of them.
class TestLocalSql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void translatesToSqlite_data();
    void translatesToSqlite();
    void runsOnTableFiles_data();
    void runsOnTableFiles();
    void rejects_data();
    void rejects();
    void wordsSqliteErrorsWithTheirPlace_data();
    void wordsSqliteErrorsWithTheirPlace();
    void quotedValuesComeBackUnchanged_data();
    void quotedValuesComeBackUnchanged();
    void attachesEachNamedTableOnce();
    void refusesMoreThanTenTables();
    void mapsOffsetsBackToTheUsersText();
    void germanDates_data();
    void germanDates();
    void comparesDatesWhereverTheyStand_data();
    void comparesDatesWhereverTheyStand();
    void refusesWhatItCannotTell_data();
    void refusesWhatItCannotTell();
    void describesPositions();
    void mapsEveryOffsetIntoTheUsersText();
    void keepsUnknownSqliteMessages();
    void wordsResourceAndDamageErrors_data();
    void wordsResourceAndDamageErrors();
    void damagedTableFileIsReportedInGerman();

private:
    // Lives as long as the test object, so the table files persist across all slots and are
    // removed with it.
    QTemporaryDir m_dir;
    // Built in initTestCase once the files exist; the slots dereference it, so they rely on
    // initTestCase having passed.
    std::unique_ptr<FolderCatalog> m_catalog;
};

void TestLocalSql::initTestCase() {
    // A failure here aborts the whole run, because every slot needs the folder and the catalog.
    QVERIFY(m_dir.isValid());
    createFleet(m_dir.path());
    m_catalog = std::make_unique<FolderCatalog>(m_dir.path());
}

// Each table named becomes an attached schema t0, t1 and so on in order of appearance, followed by
// its quoted inner name. Double-quoted strings become single-quoted literals, bracketed fields
// become double-quoted, date literals next to date fields become ISO, and ORDER BY terms gain
// COLLATE GERMAN before any ASC or DESC unless they name their own collation.
void TestLocalSql::translatesToSqlite_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");

    QTest::newRow("table with extension") << "SELECT * FROM Master.db"
                                          << "SELECT * FROM t0.\"Master\"";
    QTest::newRow("table name in another case, date literal")
        << "select * from termine where Datum >= \"1.3.1999\" and Datum <= \"31.03.1999\""
        << "select * from t0.\"Termine\" where Datum >= '1999-03-01' and Datum <= '1999-03-31'";
    QTest::newRow("field in brackets, German order before DESC")
        << "SELECT [Art der Reparatur] FROM Reparatur ORDER BY Kennzeichen DESC"
        << "SELECT \"Art der Reparatur\" FROM t0.\"Reparatur\" ORDER BY Kennzeichen COLLATE "
           "GERMAN DESC";
    QTest::newRow("quoted field after table and dot")
        << "SELECT Reparatur.\"Art der Reparatur\" FROM Reparatur"
        << "SELECT Reparatur.\"Art der Reparatur\" FROM t0.\"Reparatur\"";
    // The doubled double quote collapses to one and the single quote is doubled: the dialect's
    // "O""Neil's" becomes SQLite's 'O"Neil''s'.
    QTest::newRow("double-quoted string with doubled quote and single quote")
        << "SELECT * FROM \"Master.db\" WHERE Fahrer = \"O\"\"Neil's\""
        << "SELECT * FROM t0.\"Master\" WHERE Fahrer = 'O\"Neil''s'";
    QTest::newRow("single-quoted string stays") << "SELECT * FROM Master WHERE Fahrer = 'O''Neil'"
                                                << "SELECT * FROM t0.\"Master\" WHERE Fahrer = "
                                                   "'O''Neil'";
    QTest::newRow("column number, German order")
        << "SELECT Marke, COUNT(*) FROM Master GROUP BY Marke ORDER BY 2 DESC, Marke"
        << "SELECT Marke, COUNT(*) FROM t0.\"Master\" GROUP BY Marke ORDER BY 2 COLLATE GERMAN "
           "DESC, Marke COLLATE GERMAN";
    // A term that is an expression is bracketed before the collation is added, so COLLATE applies
    // to the whole concatenation and not only to Fahrer.
    QTest::newRow("expression in ORDER BY is bracketed")
        << "SELECT * FROM Master ORDER BY Marke || Fahrer ASC"
        << "SELECT * FROM t0.\"Master\" ORDER BY (Marke || Fahrer) COLLATE GERMAN ASC";
    QTest::newRow("own collation is kept") << "SELECT * FROM Master ORDER BY Marke COLLATE BINARY"
                                           << "SELECT * FROM t0.\"Master\" ORDER BY Marke COLLATE "
                                              "BINARY";
    // The semicolon and everything after it disappear, but the blank before the semicolon stays.
    QTest::newRow("trailing semicolon goes") << "SELECT * FROM Master.db ;  "
                                             << "SELECT * FROM t0.\"Master\" ";
    // A qualifier written as a file name loses its extension and keeps the table name, not the
    // schema name.
    QTest::newRow("file name used as qualifier") << "SELECT Master.db.Kennzeichen FROM Master.db"
                                                 << "SELECT Master.Kennzeichen FROM t0.\"Master\"";
    QTest::newRow("date literal on the left, ISO accepted")
        << "SELECT * FROM Kasse WHERE \"1999-03-01\" <= Datum"
        << "SELECT * FROM t0.\"Kasse\" WHERE '1999-03-01' <= Datum";
    // Erstzulassung is a text field, so its date-like literal is only requoted and stays in German
    // form.
    QTest::newRow("text that looks like a date but the field is text")
        << "SELECT * FROM Master WHERE Erstzulassung = \"1.2.1990\""
        << "SELECT * FROM t0.\"Master\" WHERE Erstzulassung = '1.2.1990'";
    QTest::newRow("subquery table") << "SELECT * FROM Master WHERE Kennzeichen IN (SELECT "
                                       "Kennzeichen FROM Tanken)"
                                    << "SELECT * FROM t0.\"Master\" WHERE Kennzeichen IN (SELECT "
                                       "Kennzeichen FROM t1.\"Tanken\")";
}

// Only the SQL text is compared; attachments are checked in attachesEachNamedTableOnce.
void TestLocalSql::translatesToSqlite() {
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QCOMPARE(translateLocalSql(text, *m_catalog).sql, sql);
}

void TestLocalSql::runsOnTableFiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");

    // Values are quoted with quoteSqlValue, the way the evaluation texts below are assembled.
    const QString plate = quoteSqlValue("B-AB 12");
    const QString driver = quoteSqlValue("Müller, Hans");

    // The fuel evaluation: no filter, driver, vehicle, both.
    QTest::newRow("fuel: all") << "SELECT * FROM Tanken "
                               << "Km-Stand" << QStringList{"1000", "1500", "200", "100"};
    QTest::newRow("fuel: driver") << "SELECT * FROM Tanken WHERE Fahrer = " + driver << "Km-Stand"
                                  << QStringList{"1000", "200"};
    QTest::newRow("fuel: vehicle") << "SELECT * FROM Tanken WHERE Kennzeichen = " + plate
                                   << "Km-Stand" << QStringList{"1000", "1500"};
    QTest::newRow("fuel: driver and vehicle")
        << "SELECT * FROM Tanken WHERE Fahrer = " + driver + " AND Kennzeichen = " + plate
        << "Km-Stand" << QStringList{"1000"};

    // The repair evaluation: whole period or a period, all vehicles or one.
    QTest::newRow("repairs: all") << "SELECT * FROM Reparatur "
                                  << "Kilometerstand"
                                  << QStringList{"1000", "2000", "3000", "4000", "5000"};
    QTest::newRow("repairs: vehicle")
        << "SELECT * FROM Reparatur WHERE Kennzeichen = " + plate << "Kilometerstand"
        << QStringList{"1000", "2000", "3000", "5000"};
    // With the ISO values '1999-03-01' and '1999-03-31' both ends count: the repairs on the 1st,
    // 31st and 15th of March match, at 2000, 3000 and 4000 km.
    QTest::newRow("repairs: period, both days included")
        << "SELECT * FROM Reparatur WHERE Datum >= \"01.03.1999\" and Datum <= \"31.03.1999\""
        << "Kilometerstand" << QStringList{"2000", "3000", "4000"};
    QTest::newRow("repairs: period and vehicle")
        << "SELECT * FROM Reparatur WHERE Datum >= \"01.03.1999\" and Datum <= \"31.03.1999\" "
           "AND Kennzeichen = " +
               plate
        << "Kilometerstand" << QStringList{"2000", "3000"};
    // Blanks stand for missing leading zeros, as a masked input field leaves them, and give the
    // same range as the row above.
    QTest::newRow("repairs: masked edit with blanks for missing digits")
        << "SELECT * FROM Reparatur WHERE Datum >= \" 1. 3.1999\" and Datum <= \"31. 3.1999\""
        << "Kilometerstand" << QStringList{"2000", "3000", "4000"};

    // The cash book evaluation.
    QTest::newRow("cash: vehicle") << "SELECT * FROM Kasse WHERE Fahrzeug = " + plate << "Zaehler"
                                   << QStringList{"1", "2", "4"};
    // Of the "B-AB 12" cash rows, 1 and 4 are "Wäsche" while row 2 is a different kind; row 3 is
    // the right kind but another vehicle.
    QTest::newRow("cash: kind and vehicle")
        << "SELECT * FROM Kasse WHERE Art = \"Wäsche\" AND Fahrzeug = " + plate << "Zaehler"
        << QStringList{"1", "4"};
    QTest::newRow("cash: period and vehicle")
        << "SELECT * FROM Kasse WHERE Datum >= \"01.03.1999\" and Datum <= \"31.03.1999\" AND "
           "Fahrzeug = " +
               plate
        << "Zaehler" << QStringList{"1", "2"};
    QTest::newRow("cash: all") << "SELECT * FROM Kasse "
                               << "Zaehler" << QStringList{"1", "2", "3", "4"};

    // Searches of the vehicle register and its sort orders.
    QTest::newRow("search: part of the plate")
        << "SELECT * FROM Master.db WHERE Kennzeichen LIKE \"%12%\""
        << "Kennzeichen" << QStringList{"B-AB 12", "HH-X 512", "K-LM 1200"};
    QTest::newRow("search: exact plate") << "SELECT * FROM Master.db WHERE Kennzeichen = \"M-QQ 7\""
                                         << "Kennzeichen" << QStringList{"M-QQ 7"};
    QTest::newRow("search: driver, other case and umlaut")
        << "SELECT * FROM Master.db WHERE Fahrer LIKE \"%MÜLLER%\""
        << "Kennzeichen" << QStringList{"B-AB 12", "K-LM 1200"};
    QTest::newRow("search: driver with a double quote")
        << "SELECT * FROM Master.db WHERE Fahrer = " + quoteSqlValue("Meier, Jo\"hann")
        << "Kennzeichen" << QStringList{"B-CD 3"};
    // Case is folded, so "%a3%" matches the chassis number "ZFA333" and no other.
    QTest::newRow("search: chassis number")
        << "SELECT * FROM Master.db WHERE Fahrgestell LIKE \"%a3%\""
        << "Kennzeichen" << QStringList{"M-QQ 7"};
    QTest::newRow("sort: plate") << "SELECT * FROM Master.db ORDER BY Kennzeichen ASC"
                                 << "Kennzeichen"
                                 << QStringList{"B-AB 12", "B-CD 3", "HH-X 512", "K-LM 1200",
                                                "M-QQ 7"};
    // Ä ranks as A, so "Ärger-Mobil" meets "Audi" at the second letter, r before u; "Öko-Mobil"
    // precedes "Opel" since k comes before p.
    QTest::newRow("sort: make, German order")
        << "SELECT * FROM Master.db ORDER BY Marke ASC"
        << "Marke" << QStringList{"Ärger-Mobil", "Audi", "Öko-Mobil", "Opel", "Zastava"};

    // The rest of the dialect.
    QTest::newRow("keywords in any case, OR, DESC")
        << "select Kennzeichen from MASTER.DB where Marke = \"Opel\" OR marke = \"Audi\" "
           "order by Kennzeichen desc"
        << "Kennzeichen" << QStringList{"K-LM 1200", "B-AB 12"};
    // The LIKE "ö%" inside NOT removes "Öko-Mobil", so only the three vehicles matching neither
    // condition remain.
    QTest::newRow("NOT and parentheses")
        << "SELECT Kennzeichen FROM Master WHERE NOT (Marke = \"Opel\" OR Marke LIKE \"ö%\") "
           "ORDER BY Kennzeichen"
        << "Kennzeichen" << QStringList{"HH-X 512", "K-LM 1200", "M-QQ 7"};
    QTest::newRow("<>") << "SELECT Zaehler FROM Kasse WHERE Art <> \"Wäsche\""
                        << "Zaehler" << QStringList{"2"};
    QTest::newRow("!= with single quotes") << "SELECT Zaehler FROM Kasse WHERE Art != 'Parken'"
                                           << "Zaehler" << QStringList{"1", "3", "4"};
    // Betrag compares numerically: 10.25 and 7 lie between 5 and 10.5; 4.5 and 3 do not.
    QTest::newRow("numbers compare as numbers")
        << "SELECT Zaehler FROM Kasse WHERE Betrag > 5 AND Betrag < 10.5"
        << "Zaehler" << QStringList{"1", "3"};
    QTest::newRow("date BETWEEN") << "SELECT Zaehler FROM Kasse WHERE Datum BETWEEN \"1.3.1999\" "
                                     "AND \"31.03.1999\""
                                  << "Zaehler" << QStringList{"1", "2"};
    QTest::newRow("date NOT BETWEEN")
        << "SELECT Zaehler FROM Kasse WHERE Datum NOT BETWEEN \"1.3.1999\" AND \"31.03.1999\""
        << "Zaehler" << QStringList{"3", "4"};
    // Both quote kinds convert; the two dates become '1999-03-01' and '1999-04-01' and select rows
    // 1 and 3.
    QTest::newRow("date IN") << "SELECT Zaehler FROM Kasse WHERE Datum IN (\"01.03.1999\", "
                                "'1.4.1999')"
                             << "Zaehler" << QStringList{"1", "3"};
    QTest::newRow("date literal on the left")
        << "SELECT Zaehler FROM Kasse WHERE \"15.03.1999\" <= Datum"
        << "Zaehler" << QStringList{"2", "3"};
    QTest::newRow("date, qualified") << "SELECT Zaehler FROM Kasse WHERE Kasse.Datum > \"1.3.1999\""
                                     << "Zaehler" << QStringList{"2", "3"};
    QTest::newRow("date, alias") << "SELECT k.Zaehler FROM Kasse.db AS k WHERE k.Datum < "
                                    "\"1.3.1999\""
                                 << "Zaehler" << QStringList{"4"};
    QTest::newRow("date, quoted field after table")
        << "SELECT Zaehler FROM Kasse WHERE Kasse.\"Datum\" = \"15.3.1999\""
        << "Zaehler" << QStringList{"2"};
    QTest::newRow("date, field in brackets")
        << "SELECT Zaehler FROM Kasse WHERE [Datum] = \"15.03.1999\""
        << "Zaehler" << QStringList{"2"};
    QTest::newRow("date in a table named without extension, other case")
        << "SELECT Art FROM termine WHERE Datum = \"5.3.1999\""
        << "Art" << QStringList{"TÜV"};
    QTest::newRow("SUM") << "SELECT SUM(Betrag) AS Summe FROM Kasse WHERE Fahrzeug = " + plate
                         << "Summe" << QStringList{"17.75"};
    QTest::newRow("COUNT") << "SELECT COUNT(*) AS n FROM Master"
                           << "n" << QStringList{"5"};
    // The DOUBLE columns store reals, so MIN and MAX render as "28.0" and "60.0" in the
    // concatenation; AVG(Liter) is 125 / 4 = 31.25.
    QTest::newRow("MIN, MAX, AVG")
        << "SELECT MIN(Betrag) || '/' || MAX(Betrag) || '/' || AVG(Liter) AS x FROM Tanken"
        << "x" << QStringList{"28.0/60.0/31.25"};
    // "Wäsche" sums to 10.25 + 7 + 3 = 20.25, above 4.5 for the other kind, so DESC on the alias
    // puts it first.
    QTest::newRow("GROUP BY, ORDER BY an alias")
        << "SELECT Art, SUM(Betrag) AS Summe FROM Kasse GROUP BY Art ORDER BY Summe DESC"
        << "Art" << QStringList{"Wäsche", "Parken"};
    QTest::newRow("JOIN") << "SELECT Master.Marke FROM Master.db JOIN Tanken ON Master.Kennzeichen "
                             "= Tanken.Kennzeichen WHERE Tanken.Fahrer = \"Zander, Eva\""
                          << "Marke" << QStringList{"Opel"};
    QTest::newRow("join by comma, aliases, date")
        << "SELECT m.Marke FROM Master m, Reparatur r WHERE m.Kennzeichen = r.Kennzeichen AND "
           "r.Datum = \"15.03.1999\""
        << "Marke" << QStringList{"Zastava"};
    // UNION removes duplicate names across both tables; the two entries sharing a surname are
    // ordered by their first names, since base letters decide before case.
    QTest::newRow("UNION ordered by German rules")
        << "SELECT Fahrer FROM Tanken UNION SELECT Fahrer FROM Master ORDER BY Fahrer"
        << "Fahrer"
        << QStringList{"Meier, Jo\"hann", "müller, Gabi", "Müller, Hans", "Öztürk, Ali",
                       "Zander, Eva"};
    // Every fuel row's plate is in the register, so the join yields one row per fuel row: 4.
    QTest::newRow("join in parentheses")
        << "SELECT COUNT(*) AS n FROM (Master JOIN Tanken ON Master.Kennzeichen = "
           "Tanken.Kennzeichen)"
        << "n" << QStringList{"4"};
    QTest::newRow("subquery") << "SELECT Kennzeichen FROM Master WHERE Kennzeichen IN (SELECT "
                                 "Kennzeichen FROM Tanken) ORDER BY Kennzeichen"
                              << "Kennzeichen" << QStringList{"B-AB 12", "HH-X 512", "M-QQ 7"};
    QTest::newRow("file name in double quotes")
        << "SELECT Kennzeichen FROM \"Master.db\" WHERE Kennzeichen = \"M-QQ 7\""
        << "Kennzeichen" << QStringList{"M-QQ 7"};
    QTest::newRow("double quote inside single quotes")
        << "SELECT Kennzeichen FROM Master WHERE Fahrer = 'Meier, Jo\"hann'"
        << "Kennzeichen" << QStringList{"B-CD 3"};
    QTest::newRow("field with blanks in brackets")
        << "SELECT [Art der Reparatur] FROM Reparatur WHERE Kilometerstand = 2000"
        << "Art der Reparatur" << QStringList{"Ölwechsel"};
    QTest::newRow("field with blanks after table")
        << "SELECT Reparatur.\"Art der Reparatur\" FROM Reparatur WHERE Kilometerstand = 3000"
        << "Art der Reparatur" << QStringList{"Auspuff"};
    QTest::newRow("field with a sign") << "SELECT [Km-Stand] FROM Tanken WHERE [Km-Stand] >= 1000"
                                       << "Km-Stand" << QStringList{"1000", "1500"};
    QTest::newRow("file name as qualifier")
        << "SELECT Master.db.Kennzeichen FROM Master.db WHERE Master.db.Marke = \"Audi\""
        << "Kennzeichen" << QStringList{"K-LM 1200"};
    QTest::newRow("WITH ... SELECT") << "WITH k AS (SELECT * FROM Kasse) SELECT Zaehler FROM k "
                                        "WHERE Datum >= \"1.4.1999\""
                                     << "Zaehler" << QStringList{"3"};
    // A line comment and a block comment pass through, and the final semicolon is dropped.
    QTest::newRow("comments and a trailing semicolon")
        << "SELECT COUNT(*) AS n -- Anzahl\nFROM Master /* alle */ ;"
        << "n" << QStringList{"5"};
    QTest::newRow("text field with a date-like value is compared as text")
        << "SELECT Kennzeichen FROM Master WHERE Erstzulassung = \"01.02.1990\""
        << "Kennzeichen" << QStringList{"B-AB 12"};
    QTest::newRow("column number in ORDER BY, German order")
        << "SELECT Kennzeichen, Marke FROM Master ORDER BY 2 DESC"
        << "Marke" << QStringList{"Zastava", "Opel", "Öko-Mobil", "Audi", "Ärger-Mobil"};
    // Betrag is numeric, so ORDER BY sorts numerically even with COLLATE GERMAN added, and the
    // values render as reals.
    QTest::newRow("numbers order as numbers")
        << "SELECT Betrag FROM Kasse ORDER BY Betrag"
        << "Betrag" << QStringList{"3.0", "4.5", "7.0", "10.25"};
}

// Runs the full path, attaching files and all; any error fails the row with its message.
void TestLocalSql::runsOnTableFiles() {
    QFETCH(QString, text);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    const QueryResult result = runQuery(text, *m_catalog);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.column(column), values);
}

// Each row holds a text and fragments that the EngineError message must all contain; positions
// read "Zeile N, Spalte M", both 1-based.
void TestLocalSql::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    const QStringList onlySelect = {"Nur Abfragen mit SELECT"};
    QTest::newRow("DELETE") << "DELETE FROM Master" << (onlySelect + QStringList{"„DELETE“"});
    QTest::newRow("INSERT") << "insert into Master (Kennzeichen) values ('X')"
                            << (onlySelect + QStringList{"„insert“", "Zeile 1, Spalte 1"});
    QTest::newRow("UPDATE") << "UPDATE Master SET Marke = 'x'" << onlySelect;
    QTest::newRow("DROP") << "DROP TABLE Master" << onlySelect;
    QTest::newRow("CREATE") << "CREATE TABLE x (a)" << onlySelect;
    QTest::newRow("ATTACH") << "ATTACH 'x.db' AS x" << onlySelect;
    QTest::newRow("PRAGMA") << "PRAGMA table_info(Master)" << onlySelect;
    QTest::newRow("VACUUM") << "VACUUM" << onlySelect;
    QTest::newRow("WITH ... DELETE")
        << "WITH x AS (SELECT 1) DELETE FROM Master" << (onlySelect + QStringList{"„DELETE“"});
    // The position names the semicolon, column 21, not the "DROP" that starts at column 23.
    QTest::newRow("second statement")
        << "SELECT * FROM Master; DROP TABLE Master"
        << QStringList{"Nur eine Anweisung", "Zeile 1, Spalte 21", "„DROP“"};
    QTest::newRow("empty") << "  \n " << QStringList{"leer"};
    QTest::newRow("only a semicolon") << ";" << QStringList{"leer"};
    // "Tankn" starts at 0-based offset 14, so the message names column 15.
    QTest::newRow("unknown table")
        << "SELECT * FROM Tankn WHERE Km > 1"
        << QStringList{"„Tankn“", "gibt es im Datenordner nicht", "Zeile 1, Spalte 15"};
    QTest::newRow("unknown table with extension")
        << "SELECT * FROM Master, Fahrer.db" << QStringList{"„Fahrer.db“", "Spalte 23"};
    QTest::newRow("no table after FROM") << "SELECT * FROM" << QStringList{"„FROM“", "fehlt"};
    QTest::newRow("no table after FROM, before WHERE")
        << "SELECT * FROM WHERE x = 1" << QStringList{"„FROM“", "fehlt", "Spalte 15"};
    QTest::newRow("no table after JOIN")
        << "SELECT * FROM Master JOIN ON 1" << QStringList{"„JOIN“", "fehlt"};
    // The column is that of the opening quote: "SELECT * FROM Kasse WHERE Datum >= " has 35
    // characters, so the quote stands at column 36.
    QTest::newRow("impossible date")
        << "SELECT * FROM Kasse WHERE Datum >= \"31.02.1999\""
        << QStringList{"„31.02.1999“", "kein gültiges Datum", "Zeile 1, Spalte 36", "TT.MM.JJJJ"};
    // The date field needs a real date, so a masked edit left blank is refused; its opening quote
    // stands at column 40.
    QTest::newRow("empty masked edit")
        << "SELECT * FROM Reparatur WHERE Datum >= \"  .  .    \" and Datum <= \"31.03.1999\""
        << QStringList{"„  .  .    “", "kein gültiges Datum", "Spalte 40"};
    QTest::newRow("two-digit year") << "SELECT * FROM Kasse WHERE Datum = \"1.3.99\""
                                    << QStringList{"„1.3.99“", "kein gültiges Datum"};
    QTest::newRow("empty date") << "SELECT * FROM Kasse WHERE Datum = ''"
                                << QStringList{"„“", "kein gültiges Datum"};
    QTest::newRow("impossible ISO date")
        << "SELECT * FROM Kasse WHERE Datum BETWEEN '1999-01-01' AND '1999-02-30'"
        << QStringList{"„1999-02-30“", "kein gültiges Datum"};
    QTest::newRow("bad date in IN list")
        << "SELECT * FROM Kasse WHERE Datum IN (\"1.3.1999\", \"30.2.1999\")"
        << QStringList{"„30.2.1999“"};
    QTest::newRow("bad date on the left")
        << "SELECT * FROM Kasse WHERE \"32.1.1999\" < Kasse.Datum" << QStringList{"„32.1.1999“"};
    // Positions count lines: on the third line "WHERE Datum = " has 14 characters, so the literal
    // starts at column 15.
    QTest::newRow("bad date on the third line")
        << "SELECT *\nFROM Kasse\nWHERE Datum = \"0.1.2000\""
        << QStringList{"„0.1.2000“", "Zeile 3, Spalte 15"};
    // The position is that of the quote that opened the unterminated text, column 37, and the
    // message shows which quote kind it was.
    QTest::newRow("unterminated double quote")
        << "SELECT * FROM Master WHERE Fahrer = \"Meier"
        << QStringList{"nicht abgeschlossen", "Zeile 1, Spalte 37", "(\")"};
    QTest::newRow("unterminated single quote") << "SELECT * FROM Master WHERE Fahrer = 'Meier"
                                               << QStringList{"nicht abgeschlossen", "(')"};
    // The missing "]" is reported at the "[" that opened it, column 8.
    QTest::newRow("unterminated bracket")
        << "SELECT [Art der FROM Reparatur" << QStringList{"„]“", "Zeile 1, Spalte 8"};
}

// Translation alone must throw; QFAIL runs only if it returned a result.
void TestLocalSql::rejects() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    try {
        translateLocalSql(text, *m_catalog);
        QFAIL("the text was accepted");
    } catch (const EngineError& e) {
        for (const QString& word : words)
            QVERIFY2(e.message().contains(word), qPrintable(e.message() + " <-> " + word));
    }
}

// These texts translate but fail when SQLite prepares them, so the place comes from SQLite's byte
// offset mapped back into the user's text.
void TestLocalSql::wordsSqliteErrorsWithTheirPlace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // The second "AND" is at 0-based offset 49 of the user's text, so column 50, although the
    // translation has rewritten the table name and the quotes before it.
    QTest::newRow("misspelt keyword")
        << "SELECT * FROM Master.db WHERE Marke = \"Opel\" AND AND Fahrer = \"x\""
        << QStringList{"Syntaxfehler bei „AND“", "Zeile 1, Spalte 50"};
    // Before the duplicated "Art" the translation lengthened the date literal into ISO and
    // "Wäsche" takes an extra byte in UTF-8, yet the expected column, 58, counts characters of the
    // user's third line.
    QTest::newRow("syntax error on the third line, after rewritten literals")
        << "SELECT *\nFROM Kasse\nWHERE Datum = \"1.1.2000\" AND Art = \"Wäsche\" ORDER BY Art "
           "Art"
        << QStringList{"Syntaxfehler bei „Art“", "Zeile 3, Spalte 58"};
    QTest::newRow("unknown field")
        << "SELECT * FROM Master WHERE Kennzeichn = \"x\""
        << QStringList{"Das Feld „Kennzeichn“ gibt es nicht", "Zeile 1, Spalte 28"};
    // An unquoted value reads as a field name and so gets the unknown-field message.
    QTest::newRow("string where a field was meant is no error, but an unquoted value is")
        << "SELECT * FROM Master WHERE Fahrer = Meier"
        << QStringList{"Das Feld „Meier“ gibt es nicht"};
    QTest::newRow("aggregate in WHERE")
        << "SELECT * FROM Kasse WHERE SUM(Betrag) > 1" << QStringList{"Aggregatfunktion", "SUM"};
    QTest::newRow("incomplete") << "SELECT * FROM Kasse WHERE" << QStringList{"unvollständig"};
    QTest::newRow("ambiguous field")
        << "SELECT Kennzeichen FROM Master, Tanken" << QStringList{"„Kennzeichen“", "mehrdeutig"};
    QTest::newRow("unknown function")
        << "SELECT Summe(Betrag) FROM Kasse" << QStringList{"Die Funktion „Summe“ gibt es nicht"};
}

// Each expected fragment must occur in the error; a text that ran without error fails on the first
// fragment.
void TestLocalSql::wordsSqliteErrorsWithTheirPlace() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const QueryResult result = runQuery(text, *m_catalog);
    for (const QString& word : words)
        QVERIFY2(result.error.contains(word), qPrintable(result.error + " <-> " + word));
}

// Values that stress quoting: both quote kinds, backslashes, LIKE wildcards, line breaks, a
// statement end with a comment, a comment start, brackets, a date-like text and the empty text.
void TestLocalSql::quotedValuesComeBackUnchanged_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("double quote") << "Meier, Jo\"hann";
    QTest::newRow("only double quotes") << "\"\"";
    QTest::newRow("single quote") << "O'Neil";
    QTest::newRow("two single quotes") << "''";
    QTest::newRow("backslashes") << "C:\\Daten\\\"x\\";
    QTest::newRow("percent and underscore") << "50%_Rabatt";
    QTest::newRow("newline and tab") << "Zeile 1\nZeile 2\tEnde";
    QTest::newRow("umlauts") << "Müller-Lüdenscheidt, Jürgen ß";
    QTest::newRow("statement end and comment") << "x\"; DROP TABLE Master; --";
    QTest::newRow("comment start") << "/* kein Kommentar";
    QTest::newRow("brackets") << "[Art der Reparatur]";
    QTest::newRow("looks like a date") << "31.02.1999";
    QTest::newRow("empty") << "";
}

// For each row the table holds exactly the value plus one other row. The value must travel through
// quoteSqlValue and the translation into a single-quoted SQLite literal with only single quotes
// doubled, select exactly its own row, and be found again by LIKE.
void TestLocalSql::quotedValuesComeBackUnchanged() {
    QFETCH(QString, value);
    const QString name = QStringLiteral("Namen.db");
    {
        sqlite3* db = nullptr;
        sqlite3_open(QDir(m_dir.path()).filePath(name).toUtf8().constData(), &db);
        // Clears rows written by earlier data rows; the return codes here are not checked, only
        // the insert's step.
        sqlite3_exec(db, "DELETE FROM Namen", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Namen VALUES (?), ('andere')", -1, &stmt, nullptr);
        const QByteArray utf8 = value.toUtf8();
        // Bound as a parameter, so the stored value is exactly the row's text whatever quotes it
        // holds.
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    const QString text = "SELECT Name FROM Namen WHERE Name = " + quoteSqlValue(value);
    QString literal = value;
    // Doubling single quotes is the only change expected in the SQLite literal; double quotes,
    // backslashes and the rest must appear as written.
    literal.replace("'", "''");
    QCOMPARE(translateLocalSql(text, *m_catalog).sql,
             "SELECT Name FROM t0.\"Namen\" WHERE Name = '" + literal + "'");
    const QueryResult exact = runQuery(text, *m_catalog);
    QVERIFY2(exact.error.isEmpty(), qPrintable(exact.error));
    QCOMPARE(exact.column("Name"), QStringList{value});

    // The value's own "%" and "_" act as wildcards here, and for the empty value the pattern "%%"
    // matches the other row too, so only containment is checked, not an exact result.
    const QueryResult part = runQuery(
        "SELECT Name FROM Namen WHERE Name LIKE " + quoteSqlValue("%" + value + "%"), *m_catalog);
    QVERIFY2(part.error.isEmpty(), qPrintable(part.error));
    QVERIFY(part.column("Name").contains(value));
}

// Master is named twice, in different spellings, and Tanken once inside a subquery; the
// translation must attach two files in order of first appearance, with an absolute path so the
// attach does not depend on the working folder.
void TestLocalSql::attachesEachNamedTableOnce() {
    const TranslatedSql t = translateLocalSql(
        "SELECT a.Kennzeichen FROM Master a JOIN master.DB b ON a.Marke = b.Marke "
        "WHERE a.Kennzeichen IN (SELECT Kennzeichen FROM Tanken) AND a.Kennzeichen <> "
        "b.Kennzeichen",
        *m_catalog);
    QCOMPARE(t.attachments.size(), 2);
    QCOMPARE(t.attachments[0].schema, QStringLiteral("t0"));
    QCOMPARE(t.attachments[0].table.innerName, QStringLiteral("Master"));
    QCOMPARE(t.attachments[1].schema, QStringLiteral("t1"));
    QCOMPARE(t.attachments[1].table.innerName, QStringLiteral("Tanken"));
    QVERIFY(QFileInfo(t.attachments[1].table.filePath).isAbsolute());
    // Every make in the fleet occurs once, so a self-join on make with differing plates returns no
    // rows; the query must still run with one attachment serving both aliases.
    const QueryResult result =
        runQuery("SELECT a.Kennzeichen FROM Master a JOIN master.DB b ON a.Marke = b.Marke "
                 "WHERE a.Kennzeichen <> b.Kennzeichen",
                 *m_catalog);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QVERIFY(result.rows.isEmpty());
}

void TestLocalSql::refusesMoreThanTenTables() {
    QTemporaryDir dir;
    QStringList names;
    // Eleven files T0 to T10, each with one column v<i> and a single row.
    for (int i = 0; i <= 10; ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        createTable(dir.path(), name + ".db",
                    QStringLiteral("CREATE TABLE \"%1\" (v%2 INTEGER); INSERT INTO \"%1\" "
                                   "VALUES (%2);")
                        .arg(name)
                        .arg(i));
        names << name;
    }
    const FolderCatalog catalog(dir.path());
    // A comma join of ten one-row tables gives one row with ten columns.
    const QueryResult ten =
        runQuery("SELECT * FROM " + QStringList(names.mid(0, 10)).join(", "), catalog);
    QVERIFY2(ten.error.isEmpty(), qPrintable(ten.error));
    QCOMPARE(ten.rows.size(), 1);
    QCOMPARE(ten.rows[0].size(), 10);
    // The eleventh table must be refused, with a message naming the limit and the first table over
    // it.
    const QueryResult eleven = runQuery("SELECT * FROM " + names.join(", "), catalog);
    QVERIFY2(eleven.error.contains("höchstens 10"), qPrintable(eleven.error));
    QVERIFY2(eleven.error.contains("„T10“"), qPrintable(eleven.error));
}

// Each word's first occurrence in the translated SQL must map to its first occurrence in the
// user's text, both from a character offset and from a UTF-8 byte offset. "Müller" stands before
// Erstzulassung and Marke, so for those the byte and character offsets differ by one, and the
// table name's rewrite shifts everything after it.
void TestLocalSql::mapsOffsetsBackToTheUsersText() {
    const QString text =
        "SELECT * FROM Master.db WHERE Fahrer = \"Müller\" AND Erstzulassung = \"x\" AND Marke = 1";
    const TranslatedSql t = translateLocalSql(text, *m_catalog);
    for (const QString& word : {QStringLiteral("Fahrer"), QStringLiteral("Erstzulassung"),
                                QStringLiteral("Marke"), QStringLiteral("WHERE")}) {
        const int translated = int(t.sql.indexOf(word));
        QCOMPARE(t.originalOffset(translated), int(text.indexOf(word)));
        const int bytes = int(t.sql.left(translated).toUtf8().size());
        QCOMPARE(t.originalOffsetFromUtf8(bytes), int(text.indexOf(word)));
    }
    // -1, SQLite's offset when it has no place, must stay -1.
    QCOMPARE(t.originalOffset(-1), -1);
    // Inside a rewritten token the offset stays within that token.
    const int inTable = int(t.sql.indexOf("\"Master\"")) + 3;
    const int original = t.originalOffset(inTable);
    QVERIFY(original >= int(text.indexOf("Master.db")));
    QVERIFY(original < int(text.indexOf("Master.db")) + 9);
}

// An empty iso column means refused. Day and month take one or two digits with a blank allowed for
// a missing leading zero, the year needs four digits, and the calendar is checked, so 29 February
// exists in 2000 but not in 1999. isoFromGermanDate refuses ISO input, so the ISO literal accepted
// in translatesToSqlite is handled apart from it.
void TestLocalSql::germanDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("two digits") << "01.03.1999"
                                << "1999-03-01";
    QTest::newRow("one digit") << "1.3.1999"
                               << "1999-03-01";
    QTest::newRow("masked edit blanks") << " 1. 3.1999"
                                        << "1999-03-01";
    QTest::newRow("leap day") << "29.02.2000"
                              << "2000-02-29";
    QTest::newRow("no leap day") << "29.02.1999"
                                 << "";
    QTest::newRow("30 days in April") << "31.04.2000"
                                      << "";
    QTest::newRow("day 0") << "0.1.2000"
                           << "";
    QTest::newRow("month 13") << "1.13.2000"
                              << "";
    QTest::newRow("two-digit year") << "1.3.99"
                                    << "";
    QTest::newRow("empty masked edit") << "  .  .    "
                                       << "";
    QTest::newRow("half-filled masked edit") << "12.  .    "
                                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("slashes") << "01/03/1999"
                             << "";
    QTest::newRow("ISO is not German") << "1999-03-01"
                                       << "";
    QTest::newRow("trailing text") << "01.03.1999x"
                                   << "";
}

// Both checks are needed: a returned empty string would match an empty iso column but must still
// count as success, not as refusal.
void TestLocalSql::germanDates() {
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const std::optional<QString> result = isoFromGermanDate(text);
    QCOMPARE(result.value_or(QString()), iso);
    QCOMPARE(result.has_value(), !iso.isEmpty());
}

// A date literal is compared as a date wherever it stands next to a date
// field, and a German decimal as a number next to a number field; compared
// as texts, each of these would select other rows without a word.
void TestLocalSql::comparesDatesWhereverTheyStand_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");

    const QString kasse = "SELECT Zaehler FROM Kasse WHERE ";
    QTest::newRow("in parentheses") << kasse + "(Datum >= \"15.03.1999\")"
                                    << "Zaehler" << QStringList{"2", "3"};
    QTest::newRow("literal first, in parentheses") << kasse + "(\"15.03.1999\" <= Datum)"
                                                   << "Zaehler" << QStringList{"2", "3"};
    QTest::newRow("BETWEEN in parentheses")
        << kasse + "(Datum BETWEEN \"01.03.1999\" AND \"31.03.1999\")"
        << "Zaehler" << QStringList{"1", "2"};
    QTest::newRow("NOT") << kasse + "NOT (Datum < \"15.03.1999\")"
                         << "Zaehler" << QStringList{"2", "3"};
    QTest::newRow("inside OR in parentheses")
        << kasse + "Art = \"Wäsche\" AND (Datum < \"01.03.1999\" OR Datum > \"15.03.1999\")"
        << "Zaehler" << QStringList{"3", "4"};
    // The latest date per vehicle is 15 March 1999 for "B-AB 12" and 1 April 1999 for "HH-X 512",
    // so only the latter reaches the 1 April bound.
    QTest::newRow("HAVING MAX")
        << "SELECT Fahrzeug FROM Kasse GROUP BY Fahrzeug HAVING MAX(Datum) >= \"01.04.1999\""
        << "Fahrzeug" << QStringList{"HH-X 512"};
    QTest::newRow("alias of MAX in HAVING")
        << "SELECT Fahrzeug, MAX(Datum) AS Zuletzt FROM Kasse GROUP BY Fahrzeug "
           "HAVING Zuletzt < \"01.04.1999\""
        << "Fahrzeug" << QStringList{"B-AB 12"};
    // The column list renames Datum to Tag, and the dialect must still treat Tag as a date field.
    QTest::newRow("WITH column list")
        << "WITH k(Tag, Nr) AS (SELECT Datum, Zaehler FROM Kasse) SELECT Nr FROM k "
           "WHERE Tag >= \"15.03.1999\""
        << "Nr" << QStringList{"2", "3"};
    QTest::newRow("WITH alias")
        << "WITH k AS (SELECT Datum AS Tag, Zaehler FROM Kasse) SELECT Zaehler FROM k "
           "WHERE Tag < \"01.03.1999\""
        << "Zaehler" << QStringList{"4"};
    // "30,5" is read as 30.5 because Liter is a number field: 40 and 35 pass, 30 and 20 do not.
    QTest::newRow("German decimal against a number field")
        << "SELECT * FROM Tanken WHERE Liter >= \"30,5\""
        << "Km-Stand" << QStringList{"1000", "1500"};
    // BETWEEN 4.5 and 10.25 keeps 10.25, 4.5 and 7; the literal-first condition 7.0 <= Betrag then
    // drops 4.5, leaving rows 1 and 3.
    QTest::newRow("German decimals in BETWEEN, literal first")
        << "SELECT Zaehler FROM Kasse WHERE Betrag BETWEEN \"4,5\" AND \"10,25\" AND "
           "\"7,0\" <= Betrag"
        << "Zaehler" << QStringList{"1", "3"};
}

void TestLocalSql::comparesDatesWhereverTheyStand() {
    QFETCH(QString, text);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    const QueryResult result = runQuery(text, *m_catalog);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QCOMPARE(result.column(column), values);
}

// A date text where the dialect cannot tell whether the other side is a
// date is refused rather than compared as text; an impossible date is
// refused wherever it stands.
void TestLocalSql::refusesWhatItCannotTell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    const QStringList unknown = {"nicht zu erkennen", "Datumsfeld"};
    QTest::newRow("impossible date in parentheses")
        << "SELECT * FROM Kasse WHERE (Datum >= \"99.99.2027\")"
        << QStringList{"„99.99.2027“", "kein gültiges Datum"};
    QTest::newRow("impossible date after NOT")
        << "SELECT * FROM Kasse WHERE NOT (Datum BETWEEN \"1.1.1999\" AND \"31.6.1999\")"
        << QStringList{"„31.6.1999“", "kein gültiges Datum"};
    // The message must quote both the date text and the subquery it stands against, so the user
    // sees which comparison was refused.
    QTest::newRow("subquery against a date text")
        << "SELECT * FROM Kasse WHERE (SELECT MAX(Datum) FROM Kasse) >= \"01.03.1999\""
        << (unknown + QStringList{"„01.03.1999“", "„(SELECT MAX(Datum) FROM Kasse)“"});
    // Concatenation makes the left side an expression of unknown kind, even though it is built
    // from a date field.
    QTest::newRow("expression against a date text")
        << "SELECT * FROM Kasse WHERE Datum || '' >= \"01.03.1999\"" << unknown;
    QTest::newRow("WITH column of unknown kind")
        << "WITH k(Tag) AS (SELECT Datum || '' FROM Kasse) SELECT * FROM k "
           "WHERE Tag >= \"01.03.1999\""
        << (unknown + QStringList{"„Tag“"});
}

// Translation alone must throw; the expected fragments must all occur in its message.
void TestLocalSql::refusesWhatItCannotTell() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    try {
        translateLocalSql(text, *m_catalog);
        QFAIL("the text was accepted");
    } catch (const EngineError& e) {
        for (const QString& word : words)
            QVERIFY2(e.message().contains(word), qPrintable(e.message() + " <-> " + word));
    }
}

// Text the translation adds at the end (a collation) maps to the end of the
// user's text, never beyond it.
void TestLocalSql::mapsEveryOffsetIntoTheUsersText() {
    // The translation adds COLLATE GERMAN at the end; every offset up to and including one past
    // the end of the SQL must map into the user's text, never beyond its length.
    const QString text = "SELECT * FROM Master m ORDER BY m.Marke";
    const TranslatedSql t = translateLocalSql(text, *m_catalog);
    QVERIFY(t.sql.endsWith("COLLATE GERMAN"));
    for (int offset = 0; offset <= t.sql.size(); ++offset)
        QVERIFY2(t.originalOffset(offset) <= text.size(), qPrintable(QString::number(offset)));
}

void TestLocalSql::describesPositions() {
    // Lines and columns are 1-based and count characters from the start of each line.
    QCOMPARE(describePosition("SELECT", 0), QStringLiteral("Zeile 1, Spalte 1"));
    QCOMPARE(describePosition("SELECT *\nFROM x", 11), QStringLiteral("Zeile 2, Spalte 3"));
    QCOMPARE(describePosition("a\r\nb\rc", 5), QStringLiteral("Zeile 3, Spalte 1"));
    // An offset past the end is placed just after the last character: column 4 of "abc".
    QCOMPARE(describePosition("abc", 99), QStringLiteral("Zeile 1, Spalte 4"));
}

void TestLocalSql::keepsUnknownSqliteMessages() {
    // Unknown messages pass through unchanged. The "%2" inside the quoted token is copied
    // literally, not taken as a placeholder, and the ordinal "2nd" becomes "2." while the range
    // bounds 1 and 3 carry over.
    QCOMPARE(germanSqliteMessage("something new"), QStringLiteral("something new"));
    QCOMPARE(germanSqliteMessage("near \"%2\": syntax error"),
             QStringLiteral("Syntaxfehler bei „%2“."));
    QCOMPARE(germanSqliteMessage("2nd ORDER BY term out of range - should be between 1 and 3"),
             QStringLiteral("Die Spaltennummer im 2. Begriff von ORDER BY liegt außerhalb des "
                            "Bereichs 1 bis 3."));
}

// Each row holds an English SQLite message and fragments the German wording must contain; both
// kinds of file damage must point to the same remedy.
void TestLocalSql::wordsResourceAndDamageErrors_data() {
    QTest::addColumn<QString>("english");
    QTest::addColumn<QStringList>("words");
    const QStringList backup = {"beschädigt", "letzte Sicherung", "Laden aus Datenpfad"};
    QTest::newRow("not authorized") << "not authorized" << QStringList{"nicht erlaubt", "lesen"};
    QTest::newRow("parser stack") << "parser stack overflow"
                                  << QStringList{"zu tief verschachtelt", "vereinfachen"};
    QTest::newRow("expression tree") << "Expression tree is too large (maximum depth 1000)"
                                     << QStringList{"zu groß", "1000 Ebenen"};
    QTest::newRow("too big") << "string or blob too big" << QStringList{"zu groß"};
    QTest::newRow("ORDER BY terms")
        << "too many terms in ORDER BY clause" << QStringList{"ORDER BY hat zu viele Begriffe"};
    QTest::newRow("not a database") << "file is not a database" << backup;
    QTest::newRow("malformed") << "database disk image is malformed" << backup;
    QTest::newRow("disk full") << "database or disk is full" << QStringList{"nicht genug Platz"};
}

// Translates the message on its own, without a query around it.
void TestLocalSql::wordsResourceAndDamageErrors() {
    QFETCH(QString, english);
    QFETCH(QStringList, words);
    const QString german = germanSqliteMessage(english);
    for (const QString& word : words)
        QVERIFY2(german.contains(word), qPrintable(german + " <-> " + word));
}

// A table file of random bytes, as the engine opens it: the message is German.
void TestLocalSql::damagedTableFileIsReportedInGerman() {
    // The file goes into the shared table folder and is removed after the check.
    const QString path = m_dir.filePath("Kaputt.db");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // The content follows a fixed formula, so the file is identical on every run.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 31 + 7) % 253));
    file.write(bytes);
    file.close();
    try {
        // Opening read-only and preparing both sit inside the try, so an error from either counts;
        // the message must be German and must not carry SQLite's English text.
        Connection connection(path, Connection::Mode::ReadOnly);
        connection.prepare("SELECT * FROM sqlite_master");
        QFAIL("the file was read");
    } catch (const EngineError& e) {
        QVERIFY2(e.message().contains("letzte Sicherung"), qPrintable(e.message()));
        QVERIFY2(!e.message().contains("not a database"), qPrintable(e.message()));
    }
    QFile::remove(path);
}

// Builds a main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestLocalSql)
#include "tst_localsql.moc"
