// Taking the tables of an old installation over: old-format table files
// written with pxlib's writer, read back into the program's tables.
#include "BackupFixtures.h"
#include "ParadoxFixtures.h"

#include "backup/ParadoxTable.h"
#include "backup/ParadoxTakeOver.h"
#include "backup/TZipArchiver.h"
#include "store/Schema.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QtTest>

using namespace qv;
using namespace qv::test;
using namespace qv::test::backupfx;
using namespace qv::test::paradoxfx;

namespace {

QString value(const QString& folder, const QString& table, const QString& sql) {
    return runSql(QDir(folder).filePath(table), sql);
}

} // namespace

class TestParadoxTakeOver : public QObject {
    Q_OBJECT

private slots:
    void readerGivesEveryFieldType();
    void everyValueComesOver();
    void refusals_data();
    void refusals();
    void archiveSource();
    void commandLine();
};

// Reads the old tables directly through paradox::SourceTable, with no take-over involved, and
// checks values by column position. readRow takes a zero-based record number: readRow(1) gives the
// record whose first field is 2. The trip table is opened with an empty memo path and must still
// open.
void TestParadoxTakeOver::readerGivesEveryFieldType() {
    TempFolder old;
    QVERIFY(writeOldFleet(old.path()));
    paradox::SourceTable table;
    QString error;
    QVERIFY2(table.open(old.filePath("MASTER.DB"), old.filePath("MASTER.MB"), &error),
             qPrintable(error));
    // MASTER.DB must report the same code page that the refusals test passes to writeTable. Text
    // decoded with a different one would break the "Ö" compare two lines below.
    QCOMPARE(table.codePage(), 850);
    QCOMPARE(table.rowCount(), 3);
    QVariantList row;
    QVERIFY2(table.readRow(1, &row, &error), qPrintable(error));
    QCOMPARE(row[0], QVariant(qint64(2)));
    QCOMPARE(row[1].toString(), QStringLiteral("M-ÖL 2"));
    QCOMPARE(row[3], QVariant(true));
    QCOMPARE(row[4], QVariant(QDate(2001, 3, 4)));
    QCOMPARE(row[5], QVariant(qint64(1998)));
    // Both the start and the full length of the memo are checked. A memo cut off at any point, or
    // padded, fails one of the two.
    QVERIFY(row[6].toString().startsWith(QStringLiteral("Müller Straße Bremsen")));
    QCOMPARE(row[6].toString().size(), longMemo().size());
    // Record 2 is the third record. Every field from 2 through 7 must come back as a null
    // QVariant, not as an empty string, zero or false. The field number goes into the failure text
    // so the failing column is named.
    QVERIFY2(table.readRow(2, &row, &error), qPrintable(error));
    for (int f : {2, 3, 4, 5, 6, 7})
        QVERIFY2(row[f].isNull(), qPrintable(QString::number(f)));

    paradox::SourceTable trips;
    QVERIFY2(trips.open(old.filePath("fahrtenbuch.db"), {}, &error), qPrintable(error));
    QVERIFY2(trips.readRow(0, &row, &error), qPrintable(error));
    // A time field comes back as a QTime and a timestamp as a QDateTime. A midnight timestamp
    // keeps its explicit 00:00 time.
    QCOMPARE(row[2], QVariant(QTime(7, 30)));
    QCOMPARE(row[3], QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    QCOMPARE(row[4], QVariant(QTime(18, 5)));
}

// Runs the full path: prepare reads every old table and builds one report per table, commit writes
// them, and summary() collects the messages. Every check after that queries the program's tables.
void TestParadoxTakeOver::everyValueComesOver() {
    TempFolder program;
    program.withTables();
    TempFolder old;
    QVERIFY(writeOldFleet(old.path()));
    const QString folder = program.path();
    // The program's Master table already holds one row before the take-over. The count of 3
    // checked below equals the three old records, so this row does not survive next to them.
    runSql(QDir(folder).filePath("Master.db"), "INSERT INTO Master (Kennzeichen) VALUES ('ALT 1')");

    paradox::TableTakeOver takeOver(folder);
    // When prepare fails, its reasons are in summary(), so the summary is what the failure prints.
    QVERIFY2(takeOver.prepare(old.path()), qPrintable(takeOver.summary()));
    QCOMPARE(takeOver.reports().size(), 5);
    QString error;
    QVERIFY2(takeOver.commit(&error), qPrintable(error));

    const QString summary = takeOver.summary();
    // Each table line names the target table, the source file name as spelled on disk, the code
    // page and the records read and taken over.
    QVERIFY2(summary.contains("Master.db aus „MASTER.DB“ (Zeichensatz 850): 3 Datensätze "
                              "gelesen, 3 übernommen."),
             qPrintable(summary));
    // A field the target table lacks, and a field of an unsupported type, are each skipped with a
    // message. The record itself is still taken over.
    QVERIFY2(summary.contains("Feld „Farbe“ übersprungen: gibt es in Master.db nicht."),
             qPrintable(summary));
    QVERIFY2(summary.contains("Feld „Fahrgestell“ übersprungen: der Feldtyp Bytes wird nicht "
                              "übernommen."),
             qPrintable(summary));
    QCOMPARE(value(folder, "Master.db", "SELECT count(*) FROM Master"), QString("3"));
    // Index is quoted because INDEX is an SQL keyword. Its values 1 to 3 match the first field of
    // the three old records.
    QCOMPARE(value(folder, "Master.db", "SELECT Marke FROM Master WHERE \"Index\" = 1"),
             QString("Müller Straße"));
    QCOMPARE(value(folder, "Master.db", "SELECT Kennzeichen FROM Master WHERE \"Index\" = 2"),
             QString("M-ÖL 2"));
    // All four values are joined into one string, so a single compare covers the date format, the
    // integer and the memo. In Master the date is stored as dd.MM.yyyy text, while the other
    // tables below store yyyy-MM-dd.
    QCOMPARE(value(folder, "Master.db",
                   "SELECT Erstzulassung || '|' || Hubraum || '|' || Personen || '|' || "
                   "Bemerkungen FROM Master WHERE \"Index\" = 1"),
             QString("04.03.2001|1998|1|kurz"));
    QCOMPARE(
        value(folder, "Master.db", "SELECT length(Bemerkungen) FROM Master WHERE \"Index\" = 2"),
        QString::number(longMemo().size()));
    // quote() renders an SQL NULL as the word NULL and an empty string as ''. The expected
    // "NULLNULLNULLNULL" therefore proves that the nulls of the third record stay NULL.
    QCOMPARE(value(folder, "Master.db",
                   "SELECT quote(Marke) || quote(Personen) || quote(Erstzulassung) || "
                   "quote(Bemerkungen) FROM Master WHERE \"Index\" = 3"),
             QString("NULLNULLNULLNULL"));
    // The decimal fields keep their fractional digits, for example 512.5 and 1.459. The odometer
    // reading comes over as an integer.
    QCOMPARE(value(folder, "Tanken.db",
                   "SELECT Fahrer || '|' || \"Km-Stand\" || '|' || Km || '|' || Literpreis || "
                   "'|' || Betrag FROM Tanken"),
             QString("Groß Öl|120500|512.5|1.459|60.18"));
    QCOMPARE(value(folder, "Fahrtenbuch.db",
                   "SELECT \"Abfahrt Datum\" || '|' || \"Abfahrt Zeit\" || '|' || "
                   "\"Ankunft Datum\" || '|' || \"Ankunft Zeit\" || '|' || \"Strecke (km)\" "
                   "FROM Fahrtenbuch"),
             QString("2024-02-29|07:30|2024-03-01|18:05|433.5"));
    // Steuersatz reads "256.0" while STBetrag reads "256". Each target column keeps its own type
    // rather than the old field's rendering.
    QCOMPARE(value(folder, "Steuer.db",
                   "SELECT Steuersatz || '|' || STErinnerung || '|' || STBetrag || '|' || "
                   "SteuerBemerkung || '|' || Steuerdatum FROM Steuer"),
             QString("256.0|0|256|jährlich|2025-01-15"));
    QCOMPARE(value(folder, "Kasse.db",
                   "SELECT Nummer || '|' || Zaehler || '|' || Datum || '|' || Betrag FROM Kasse"),
             QString("1|7|2024-05-02|19.99"));
    // Tables the old installation did not have stay as they were.
    QCOMPARE(value(folder, "Personen.db", "SELECT count(*) FROM Personen"), QString("0"));
    // After a successful commit the program folder holds no TZipArchiver extraction journal.
    QVERIFY(!QFile::exists(QDir(folder).filePath(TZipArchiver::ExtractJournalName)));
}

// Each case spoils the old fleet in one way: the rows written and the
// messages, or a refusal of the whole take-over with the tables unchanged.
void TestParadoxTakeOver::refusals_data() {
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("masterRows");
    QTest::addColumn<QStringList>("messages");

    // "B-QV 1234567890AB" has 17 characters against a limit of 15. Only record 4 is refused, so
    // the take-over is still accepted and Master ends with the 3 sound records.
    QTest::newRow("too long text") << "longPlate" << true << 3
                                   << QStringList{"Datensatz 4 abgelehnt: Feld „Kennzeichen“: "
                                                  "Text zu lang (17 Zeichen, höchstens 15)"};
    QTest::newRow("empty required field")
        << "noPlate" << true << 3
        << QStringList{"Datensatz 4 abgelehnt: das Pflichtfeld „Kennzeichen“ ist leer"};
    // The arrival timestamp carries 12:00 but goes into a date-only column, so the record is
    // refused. Master is untouched and keeps its 3 rows; the message must also name
    // Fahrtenbuch.db.
    QTest::newRow("time would be lost")
        << "tripTime" << true << 3
        << QStringList{"Fahrtenbuch.db", "Datensatz 1 abgelehnt: Feld „Ankunft Datum“: die "
                                         "Uhrzeit 12:00 ginge verloren"};
    // From here on prepare refuses the whole take-over. masterRows is then unused, since commit
    // must fail and leave every file as it was.
    QTest::newRow("truncated table")
        << "truncate" << false << 0
        << QStringList{"Tanken.db aus „Tanken.db“: nicht lesbar", "Es wurde nichts übernommen."};
    QTest::newRow("wrong header") << "header" << false << 0
                                  << QStringList{"Tanken.db aus „Tanken.db“: nicht lesbar",
                                                 "Es wurde nichts übernommen."};
    QTest::newRow("password protected")
        << "password" << false << 0
        << QStringList{"Tanken.db aus „Tanken.db“: nicht lesbar", "mit einem Kennwort geschützt"};
    QTest::newRow("second key marker in an old header")
        << "oldHeaderKey" << false << 0
        << QStringList{"Tanken.db aus „Tanken.db“: nicht lesbar",
                       "der Kopf der Tabelle ist beschädigt"};
    QTest::newRow("not a table at all")
        << "text" << false << 0 << QStringList{"nicht lesbar", "Es wurde nichts übernommen."};
    QTest::newRow("memo file missing")
        << "noMemo" << false << 0
        << QStringList{"die Memo-Datei (.MB) fehlt", "Es wurde nichts übernommen."};
    QTest::newRow("memo file damaged")
        << "memoDamaged" << false << 0
        << QStringList{"die Memo-Datei ist beschädigt", "Es wurde nichts übernommen."};
    // Tanken is rewritten with code page 1251 and no rows. Even an empty table with that code page
    // makes the take-over refuse.
    QTest::newRow("unsupported code page")
        << "codePage" << false << 0
        << QStringList{"der Zeichensatz 1251 der Tabelle wird nicht unterstützt"};
    // The old folder is emptied completely, so prepare finds no table to take over.
    QTest::newRow("no old tables")
        << "empty" << false << 0 << QStringList{"keine Tabelle von QV-Pendrova"};
}

void TestParadoxTakeOver::refusals() {
    QFETCH(QString, spoil);
    QFETCH(bool, accepted);
    QFETCH(int, masterRows);
    QFETCH(QStringList, messages);

    TempFolder program;
    program.withTables();
    runSql(program.filePath("Master.db"), "INSERT INTO Master (Kennzeichen) VALUES ('ALT 1')");
    // The program folder is snapshotted after the pre-existing row is added. A refused take-over
    // is later compared against exactly this state.
    const Files before = allFiles(program.path());
    TempFolder old;
    QVERIFY(writeOldFleet(old.path()));
    const QString tanken = old.filePath("Tanken.db");
    // MASTER.DB is rewritten with four vehicles. Only the fourth is spoiled, either by a null
    // plate or by a plate of 17 characters.
    if (spoil == "longPlate" || spoil == "noPlate") {
        QList<Row> vehicles = {
            vehicle(1, "B-QV 1", "VW", {}), vehicle(2, "B-QV 2", "VW", {}),
            vehicle(3, "B-QV 3", "VW", {}),
            vehicle(4, spoil == "noPlate" ? QByteArray() : "B-QV 1234567890AB", "VW", {})};
        QVERIFY(paradoxfx::writeTable(old.filePath("MASTER.DB"), kMasterFields, 850, vehicles,
                                      old.filePath("MASTER.MB")));
    } else if (spoil == "tripTime") {
        // The trip table is replaced by a single row whose arrival timestamp is 12:00 instead of
        // midnight.
        QVERIFY(paradoxfx::writeTable(old.filePath("fahrtenbuch.db"), kTripFields, 850,
                                      {{QByteArray("B-QV 1"),
                                        QDate(2024, 2, 29),
                                        QTime(7, 30),
                                        QDateTime(QDate(2024, 3, 1), QTime(12, 0)),
                                        {},
                                        1.0}}));
    } else if (spoil == "truncate") {
        QFile file(tanken);
        // Drops the last 1500 bytes of Tanken.db and leaves the header as it is.
        QVERIFY(file.resize(file.size() - 1500));
    } else if (spoil == "header") {
        QByteArray bytes = readAll(tanken);
        bytes[2] = 0x7F; // the header's length
        bytes[3] = 0x7F;
        QFile file(tanken);
        // WriteOnly truncates the file, so the file then holds exactly the patched bytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    } else if (spoil == "password") {
        QByteArray bytes = readAll(tanken);
        bytes.replace(0x25, 4, QByteArray("\x01\x02\x03\x04", 4)); // the table's key
        QFile file(tanken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    } else if (spoil == "oldHeaderKey") {
        QByteArray bytes = readAll(tanken);
        bytes.replace(0x25, 4, QByteArray("\x00\xFF\x00\xFF", 4));
        bytes[0x39] = 4; // a version 3.5 header
        QFile file(tanken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    } else if (spoil == "text") {
        QFile file(tanken);
        // The file is truncated and replaced by one line of text, so it holds no table header at
        // all.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Kennzeichen;Fahrer\n"));
    } else if (spoil == "noMemo") {
        QVERIFY(QFile::remove(old.filePath("MASTER.MB")));
    } else if (spoil == "memoDamaged") {
        QFile file(old.filePath("MASTER.MB"));
        // ReadWrite keeps the existing contents. A single byte is overwritten at offset 4096
        // inside the memo file.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(4096) && file.write("\x07"));
    } else if (spoil == "codePage") {
        QVERIFY(paradoxfx::writeTable(tanken, kTankenFields, 1251, {}));
    } else if (spoil == "empty") {
        QDir dir(old.path());
        for (const QString& name : dir.entryList(QDir::Files))
            QVERIFY(dir.remove(name));
    }

    paradox::TableTakeOver takeOver(program.path());
    // summary() is read whatever prepare returns, because both accepted and refused cases check
    // their messages in it.
    const bool prepared = takeOver.prepare(old.path());
    const QString summary = takeOver.summary();
    QCOMPARE(prepared, accepted);
    for (const QString& message : messages)
        QVERIFY2(summary.contains(message), qPrintable(summary));
    if (accepted) {
        QString error;
        QVERIFY2(takeOver.commit(&error), qPrintable(error));
        QCOMPARE(value(program.path(), "Master.db", "SELECT count(*) FROM Master"),
                 QString::number(masterRows));
    } else {
        QString error;
        // commit after a refused prepare must itself fail. allFiles compares every file in the
        // program folder against the snapshot taken before.
        QVERIFY(!takeOver.commit(&error));
        QCOMPARE(allFiles(program.path()), before);
    }
}

// Packs the old tables into a zip archive and hands the archive path, not a folder, to prepare.
// archiveHoldsOldTables must recognise this archive and reject a backup of the program's own
// tables.
void TestParadoxTakeOver::archiveSource() {
    TempFolder program;
    program.withTables();
    TempFolder old;
    QVERIFY(writeOldFleet(old.path()));
    TempFolder backupFolder;
    TZipArchiver archiver;
    archiver.SetArchiveName(backupFolder.filePath("daten.pd"));
    // Lower- and upper-case suffixes are both listed, because the old files are written in mixed
    // letter case.
    archiver.FileSpecs() = {old.path() + "/*.db", old.path() + "/*.mb", old.path() + "/*.DB",
                            old.path() + "/*.MB"};
    QVERIFY(archiver.Add() > 0);
    QVERIFY(paradox::archiveHoldsOldTables(backupFolder.filePath("daten.pd")));

    paradox::TableTakeOver takeOver(program.path());
    QVERIFY2(takeOver.prepare(backupFolder.filePath("daten.pd")), qPrintable(takeOver.summary()));
    QString error;
    QVERIFY2(takeOver.commit(&error), qPrintable(error));
    // The ordered subquery makes group_concat list the plates in Index order. A mix-up of rows
    // during the take-over would therefore change the string.
    QCOMPARE(value(program.path(), "Master.db",
                   "SELECT group_concat(Kennzeichen, ',') FROM "
                   "(SELECT Kennzeichen FROM Master ORDER BY \"Index\")"),
             QString("B-QV 1,M-ÖL 2,HH-LEER 3"));

    // A backup of our own tables holds no old ones.
    archiver.SetArchiveName(backupFolder.filePath("neu.pd"));
    // FileSpecs is assigned again, not appended to, so only the program's own tables go into the
    // second archive.
    archiver.FileSpecs() = {program.path() + "/*.db"};
    QVERIFY(archiver.Add() > 0);
    QVERIFY(!paradox::archiveHoldsOldTables(backupFolder.filePath("neu.pd")));
}

// Runs the built program with the import-paradox command, giving the program folder and then the
// old folder. A full take-over must exit with 0. After KASSE.DB is cut down to 100 bytes, the run
// must exit with 1, report the table on stdout and the refusal on stderr, and change no file.
void TestParadoxTakeOver::commandLine() {
    TempFolder program;
    program.withTables();
    TempFolder old;
    QVERIFY(writeOldFleet(old.path()));

    QProcess run;
    run.start(QV_PROGRAM_PATH, {"import-paradox", program.path(), old.path()});
    // A run that does not finish within 60 seconds fails the test instead of blocking it.
    QVERIFY(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    QCOMPARE(run.exitCode(), 0);
    // Tanken.db reports code page 1252, while MASTER.DB uses 850. Each table's own code page comes
    // out in its line.
    QVERIFY2(out.contains("Tanken.db aus „Tanken.db“ (Zeichensatz 1252): 1 Datensätze gelesen, "
                          "1 übernommen."),
             qPrintable(out));
    QVERIFY2(out.contains("5 Tabellen aus"), qPrintable(out));
    QCOMPARE(value(program.path(), "Tanken.db", "SELECT Fahrer FROM Tanken"), QString("Groß Öl"));

    // A damaged table: exit 1, the tables as they were.
    const Files before = allFiles(program.path());
    QFile file(old.filePath("KASSE.DB"));
    QVERIFY(file.resize(100));
    run.start(QV_PROGRAM_PATH, {"import-paradox", program.path(), old.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(QString::fromUtf8(run.readAllStandardOutput())
                .contains("Kasse.db aus „KASSE.DB“: nicht lesbar"));
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("Es wurde nichts übernommen."));
    // The second run must leave the program folder exactly as the first run left it.
    QCOMPARE(allFiles(program.path()), before);
}

QTEST_MAIN(TestParadoxTakeOver)
#include "tst_paradoxtakeover.moc"
