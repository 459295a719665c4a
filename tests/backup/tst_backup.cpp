// Saving and restoring the table files of a program folder (the steps behind
// "Speichern" and "Laden"), and the headless backup and restore commands.
#include "BackupFixtures.h"

#include "backup/Backup.h"
#include "backup/HeadlessBackup.h"
#include "backup/TZipArchiver.h"
#include "backup/TableFileCare.h"
#include "components/SingleInstanceGuard.h"
#include "store/Schema.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <zip.h>

using namespace qv;
using namespace qv::test::backupfx;

namespace {

// The twelve table files a freshly made program folder is expected to hold. The ".db" and ".DB"
// endings are kept exactly as written, and the file counts the tests check are derived from the
// size of this list.
const QStringList kTableNames = {"Archiv.db", "Ergebnis.db", "Fahrtenbuch.db", "Kasse.db",
                                 "Master.db", "Personen.db", "Reparatur.db",   "Steuer.db",
                                 "Tanken.db", "Termine.DB",  "Vorlagen.DB",    "xy.db"};

// Creates the folder below root, with any missing parents, and returns its path whether or not the
// creation succeeded. A folder that already exists is left as it is.
QString makeFolder(const QTemporaryDir& root, const QString& name) {
    QDir().mkpath(root.filePath(name));
    return root.filePath(name);
}

// Truncate lets shorter data replace a longer file completely. The result is true only when the
// file opened and every byte was written, and the QFile destructor closes the file.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// An archive with exactly these members, written by libzip.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    int code = 0;
    // ZIP_TRUNCATE empties any archive already at the path, so the result holds the given members
    // and nothing left from an earlier archive.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, data] : members) {
        // With freep set to 0, libzip does not own the buffer and reads it only when zip_close
        // writes the archive. This works because the members list outlives the whole call.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        // libzip takes a name with control characters only as raw bytes.
        const bool raw = std::any_of(name.begin(), name.end(), [](QChar c) { return c < ' '; });
        if (zip_file_add(archive, name.toUtf8().constData(), source,
                         raw ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8) < 0) {
            // Closes the archive without writing any of the members added so far, and the caller
            // gets false.
            zip_discard(archive);
            return false;
        }
    }
    // The members are compressed and written only here, so a failure while writing shows up as a
    // nonzero result from zip_close.
    return zip_close(archive) == 0;
}

// A table file whose pages below the catalog are broken.
QByteArray withBrokenPages(QByteArray table) {
    // The loop starts at offset 4096, so page 1, which carries the file header and the schema
    // catalog, stays intact. The first byte of every later page, which SQLite reads as the b-tree
    // page type, is overwritten. For a 12288-byte file, bytes 4096 and 8192 are changed.
    constexpr int pageSize = 4096;
    for (qsizetype page = pageSize; page < table.size(); page += pageSize)
        table[page] = char(0x07); // no valid page type
    return table;
}

// Builds a separate SQLite database with a table named Master whose fields are Nummer and Name,
// and returns its bytes. The tests use it as a table that has a program name but different fields.
QByteArray otherTable(const QTemporaryDir& root) {
    const QString path = root.filePath("other.db");
    // Without the removal, a second call would open the earlier file, and CREATE TABLE would fail
    // because Master already exists.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE Master (Nummer INTEGER, Name TEXT(20)); INSERT INTO Master VALUES (1, 'x');",
        nullptr, nullptr, nullptr);
    // The connection is closed before reading, so the returned bytes are the complete file on
    // disk.
    sqlite3_close(db);
    return readAll(path);
}

} // namespace

// Each test runs on its own program folder that init creates, with twelve tables and 300
// refuellings, plus an empty backup folder and a fresh archiver. Tests pass the backup folder to
// save and restore, which read and write daten.pd inside it.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void saveTakesEveryTableFileByItsBareName();
    void restoreReplacesTheSavedFilesAndLeavesOthers();
    void archiveOfTheZipToolRestores();
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void saveTakesTheSettledStateOfATableWithAPendingJournal();
    void restoreNeverLetsAnOldJournalMeetANewTable();
    void heldTablesKeepWritersOutUntilReleased();

    void headlessCommands_data();
    void headlessCommands();
    void headlessRestoreRefusedWhileTheProgramIsOpen();

    void saveRefusesADamagedTableAndKeepsTheLastArchive_data();
    void saveRefusesADamagedTableAndKeepsTheLastArchive();
    void restoreWritesOnlyTheProgramsOwnFiles();
    void restoreRefusesAnArchiveThatUnpacksTooMuch();
    void restoredWalTableLeavesNothingBehind();
    void restoreRefusesCaseTwins();
    void restoreOntoAFullDiskBlamesTheDisk();

private:
    // Binds the per-test archiver and program folder. The backupFolder argument is where daten.pd
    // is written.
    backup::Outcome save(const QString& backupFolder) {
        return backup::save(*m_archiver, m_program, backupFolder);
    }
    backup::Outcome restore(const QString& backupFolder) {
        return backup::restore(*m_archiver, m_program, backupFolder);
    }

    // Lives for the whole test run. initTestCase points XDG_RUNTIME_DIR at it.
    QTemporaryDir m_runtime;
    // Reassigning the pointer in init destroys the previous QTemporaryDir, which removes the
    // previous test's folders.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_program; // the program folder: tables with 300 refuellings "ALT"
    QString m_backup;  // an empty backup folder
    std::unique_ptr<TZipArchiver> m_archiver;
    // Collects every message the archiver reports during one test. init clears it, and the tests
    // compare its last entry with outcome.error.
    QStringList m_messages;
};

void TestBackup::initTestCase() {
    // The program's instance lock lives in the runtime folder: one of our own.
    QVERIFY(m_runtime.isValid());
    // This is set once before the first test, so every SingleInstanceGuard and headless command in
    // this process looks in the same private folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestBackup::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_program = makeFolder(*m_root, "prog");
    m_backup = makeFolder(*m_root, "backup");
    schema::createTables(m_program);
    // addRefuellings returns an empty string on success. Any text it returns is an error, and the
    // comparison fails on it.
    QCOMPARE(addRefuellings(m_program, 300, "ALT"), QString());
    m_archiver = std::make_unique<TZipArchiver>();
    backup::configureArchiver(*m_archiver);
    m_messages.clear();
    // The handler is installed after configureArchiver, and it only appends to m_messages.
    m_archiver->SetMessageHandler([this](const QString& message) { m_messages.append(message); });
}

void TestBackup::saveTakesEveryTableFileByItsBareName() {
    // Extra.VAL counts as a table file and readme.txt does not. That gives 12 names plus 1, so
    // outcome.files is expected to be 13.
    QVERIFY(writeFile(m_program + "/Extra.VAL", "validity"));
    QVERIFY(writeFile(m_program + "/readme.txt", "no table"));

    // The default backup folder is the program folder itself.
    const backup::Outcome outcome = save(m_program);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.archive, m_program + "/daten.pd");
    QCOMPARE(outcome.files, kTableNames.size() + 1);
    // A successful save reports nothing through the message handler.
    QVERIFY(m_messages.isEmpty());

    // QSKIP ends the test here, so the member list and the folder listing below are checked only
    // when unzip is installed.
    if (!haveTool("unzip"))
        QSKIP("unzip is not installed");
    // unzip -t decompresses every member and checks its CRC without writing anything.
    const ToolRun test = runTool("unzip", {"-t", outcome.archive});
    QVERIFY2(test.exitCode == 0, qPrintable(test.output));
    QStringList expected = kTableNames + QStringList{"Extra.VAL"};
    expected.sort();
    // Member names carry no folder part, so the sorted list equals the bare file names.
    QCOMPARE(unzipNames(outcome.archive), expected);
    // Nothing left beside the archive.
    QStringList names = QDir(m_program).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    QStringList all = expected + QStringList{"daten.pd", "readme.txt"};
    all.sort();
    QCOMPARE(names, all);
}

void TestBackup::restoreReplacesTheSavedFilesAndLeavesOthers() {
    QVERIFY(save(m_backup).ok);
    // This is the state of the table files at the moment of the save. The restore must bring it
    // back exactly.
    const Files saved = tableFiles(m_program);

    // After 50 extra rows, Tanken.db differs from the archive, so a restore that skipped it would
    // be visible.
    QCOMPARE(addRefuellings(m_program, 50, "NEU"), QString());
    QVERIFY(writeFile(m_program + "/Neu.db", "a table the backup does not know"));
    QVERIFY(writeFile(m_program + "/readme.txt", "no table"));

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // The restore writes only the twelve archived tables. Neu.db is not in the archive and keeps
    // its own content.
    QCOMPARE(outcome.files, kTableNames.size());
    Files expected = saved;
    expected.insert("Neu.db", "a table the backup does not know");
    QCOMPARE(tableFiles(m_program), expected);
    QCOMPARE(readAll(m_program + "/readme.txt"), QByteArray("no table"));
    // 300 rows from init, with none of the 50 "NEU" rows, shows Tanken.db came from the archive.
    QCOMPARE(runSql(m_program + "/Tanken.db", "SELECT count(*) FROM Tanken"), QString("300"));
    QVERIFY(m_messages.isEmpty());
    // No journal or temporary file stays behind.
    QStringList hidden = QDir(m_program).entryList({".*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(hidden, QStringList());
}

void TestBackup::archiveOfTheZipToolRestores() {
    if (!haveTool("zip"))
        QSKIP("zip is not installed");
    const QString other = makeFolder(*m_root, "other");
    schema::createTables(other);
    QCOMPARE(addRefuellings(other, 120, "ZIP"), QString());
    QStringList files;
    for (const QString& name : kTableNames)
        files.append(other + "/" + name);
    // -j stores bare file names without the folder, and -5 picks a middle deflate level. The
    // resulting archive is not written by libzip but by the zip tool.
    const ToolRun zip =
        runTool("zip", QStringList{"-q", "-5", "-j", m_backup + "/daten.pd"} + files);
    QVERIFY2(zip.exitCode == 0, qPrintable(zip.output));

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(tableFiles(m_program), tableFiles(other));
    // The expected "ZIP-1" rather than data from the program's own "ALT" rows proves the zip
    // tool's archive was unpacked.
    QCOMPARE(firstPlate(m_program), QString("ZIP-1"));
}

// kind selects how the archive is built in the test body, and message is a part the refusal text
// must contain.
void TestBackup::refusedArchiveChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no archive") << "missing"
                                << "Error - no zip file specified";
    QTest::newRow("no zip archive") << "text"
                                    << "kein Zip-Archiv";
    QTest::newRow("no table of the program") << "foreign"
                                             << "keine Tabelle von QV-Pendrova";
    QTest::newRow("table that is no database") << "garbage"
                                               << "keine lesbare Tabelle";
    QTest::newRow("table with other fields") << "fields"
                                             << "nicht die Felder von „Master.db“";
    QTest::newRow("table with broken pages") << "pages"
                                             << "die Tabelle ist beschädigt";
}

void TestBackup::refusedArchiveChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString archive = m_backup + "/daten.pd";
    // The intact Master.db bytes go into the "pages" archive, so only its Tanken.db member is
    // broken.
    const QByteArray sound = readAll(m_program + "/Master.db");
    const QByteArray tanken = readAll(m_program + "/Tanken.db");
    // No branch matches "missing", so no daten.pd is written and the restore finds no archive.
    if (kind == "text")
        QVERIFY(writeFile(archive, "Dies ist keine Sicherung."));
    else if (kind == "foreign")
        QVERIFY(writeZip(archive, {{"cache.db", otherTable(*m_root)}, {"notes.txt", "x"}}));
    else if (kind == "garbage")
        QVERIFY(writeZip(archive, {{"Termine.DB", readAll(m_program + "/Termine.DB")},
                                   {"Master.db", "kein Inhalt einer Tabelle"}}));
    else if (kind == "fields")
        QVERIFY(writeZip(archive, {{"Termine.DB", readAll(m_program + "/Termine.DB")},
                                   {"Master.db", otherTable(*m_root)}}));
    else if (kind == "pages")
        QVERIFY(writeZip(archive, {{"Master.db", sound}, {"Tanken.db", withBrokenPages(tanken)}}));
    // The snapshot is taken after the archive is built. The archive lives in the backup folder, so
    // the program folder must look exactly like this afterwards.
    const Files before = allFiles(m_program);

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(message), qPrintable(outcome.error));
    // The "missing" message is the archiver's own text and does not carry the "Es wurde nichts
    // verändert" part.
    if (kind != "missing")
        QVERIFY2(outcome.error.contains("Es wurde nichts verändert"), qPrintable(outcome.error));
    QVERIFY(outcome.reported);
    // The refusal must also reach the message handler, as its most recent message.
    QCOMPARE(m_messages.last(), outcome.error);
    QCOMPARE(allFiles(m_program), before);
}

void TestBackup::saveTakesTheSettledStateOfATableWithAPendingJournal() {
    const QString scratch = makeFolder(*m_root, "scratch");
    QVERIFY(QFile::copy(m_program + "/Tanken.db", scratch + "/Tanken.db"));
    QCOMPARE(makeCrashImage(scratch + "/Tanken.db", m_program, "Tanken.db"), QString());
    // A journal beside Tanken.db and bytes that differ from the scratch copy mean the table on
    // disk is caught in the middle of a change.
    QVERIFY(QFileInfo::exists(m_program + "/Tanken.db-journal"));
    QVERIFY(readAll(m_program + "/Tanken.db") != readAll(scratch + "/Tanken.db"));

    const backup::Outcome outcome = save(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // The save itself settles the pending journal before archiving the table.
    QVERIFY(!QFileInfo::exists(m_program + "/Tanken.db-journal"));

    const QString fresh = makeFolder(*m_root, "fresh");
    schema::createTables(fresh);
    // Restoring into a separate folder checks what the archive holds without touching the program
    // folder.
    QVERIFY(backup::restore(*m_archiver, fresh, m_backup).ok);
    QCOMPARE(integrity(fresh + "/Tanken.db"), QString("ok"));
    // The restored copy must be intact and hold exactly the 300 rows from init, and none of them
    // may have a Km below zero.
    QCOMPARE(runSql(fresh + "/Tanken.db", "SELECT count(*) FROM Tanken WHERE Km < 0"),
             QString("0"));
    QCOMPARE(runSql(fresh + "/Tanken.db", "SELECT count(*) FROM Tanken"), QString("300"));
}

void TestBackup::restoreNeverLetsAnOldJournalMeetANewTable() {
    // The archive: another fleet.
    const QString other = makeFolder(*m_root, "other");
    schema::createTables(other);
    QCOMPARE(addRefuellings(other, 200, "NEU"), QString());
    // The archive is saved from the other folder, so its tables hold 200 "NEU" rows instead of the
    // program's 300 "ALT" rows.
    QVERIFY(backup::save(*m_archiver, other, m_backup).ok);
    const Files archived = tableFiles(other);

    // The program folder: a table a writer was killed on, and a journal
    // without its table (a table deleted by hand after a crash).
    const QString scratch = makeFolder(*m_root, "scratch");
    QVERIFY(QFile::copy(m_program + "/Tanken.db", scratch + "/Tanken.db"));
    QCOMPARE(makeCrashImage(scratch + "/Tanken.db", m_program, "Tanken.db"), QString());
    // A second crash image in the scratch folder yields a journal that then stands beside no table
    // once it is renamed to Archiv.db-journal.
    QCOMPARE(makeCrashImage(scratch + "/Tanken.db", scratch, "Kopie.db"), QString());
    QVERIFY(QFile::remove(m_program + "/Archiv.db"));
    QVERIFY(QFile::rename(scratch + "/Kopie.db-journal", m_program + "/Archiv.db-journal"));

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // No journal may remain in the program folder, whether it belonged to a table or stood alone.
    QCOMPARE(QDir(m_program).entryList({"*-journal"}, QDir::Files | QDir::Hidden), QStringList());
    // Opening read-write would play a journal left beside a table.
    for (const QString& name : kTableNames)
        QVERIFY2(integrity(m_program + "/" + name) == "ok", qPrintable(name));
    // Every table must match the archived bytes, including Archiv.db, which was deleted before the
    // restore.
    QCOMPARE(tableFiles(m_program), archived);
    QCOMPARE(firstPlate(m_program), QString("NEU-1"));
}

void TestBackup::heldTablesKeepWritersOutUntilReleased() {
    tablecare::HeldTableFiles held;
    QString error;
    // While held, the table files must refuse writers from other connections.
    QVERIFY2(held.hold(m_program, &error), qPrintable(error));

    auto tryWrite = [&] {
        sqlite3* db = nullptr;
        // Each attempt opens its own connection and closes it again, so no connection keeps a lock
        // between the two checks.
        sqlite3_open(QFile::encodeName(m_program + "/Tanken.db").constData(), &db);
        const int rc = sqlite3_exec(db, "INSERT INTO Tanken (Kennzeichen) VALUES ('W-1')", nullptr,
                                    nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    // No busy timeout is set on this connection, so a held lock returns SQLITE_BUSY at once
    // instead of waiting.
    QCOMPARE(tryWrite(), SQLITE_BUSY);
    held.release();
    QCOMPARE(tryWrite(), SQLITE_OK);
}

// The folder columns are names below the test root. "empty" is created by the test, while
// "missing" and "nowhere" never exist.
void TestBackup::headlessCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("backupFolder");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // 13 counts the twelve tables plus the Zusatz.px that headlessCommands writes into the program
    // folder.
    QTest::newRow("backup") << "backup"
                            << "prog"
                            << "backup" << 0 << "13 Dateien in „";
    QTest::newRow("restore") << "restore"
                             << "prog"
                             << "backup" << 0 << "12 Dateien aus „";
    QTest::newRow("restore without archive") << "restore"
                                             << "prog"
                                             << "empty" << 1 << "Error - no zip file specified";
    QTest::newRow("backup into a missing folder") << "backup"
                                                  << "prog"
                                                  << "missing" << 1 << "existiert nicht";
    QTest::newRow("missing program folder") << "backup"
                                            << "nowhere"
                                            << "backup" << 1 << "Der Ordner „";
}

void TestBackup::headlessCommands() {
    QFETCH(QString, command);
    QFETCH(QString, programFolder);
    QFETCH(QString, backupFolder);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QVERIFY(writeFile(m_program + "/Zusatz.px", "index"));
    makeFolder(*m_root, "empty");
    // Restore rows need an archive in the backup folder. It is saved before the 5 "NACH" rows, so
    // a restore brings back the earlier Tanken.db bytes.
    if (command == "restore")
        QVERIFY(save(m_backup).ok);
    const QByteArray tanken = readAll(m_program + "/Tanken.db");
    QCOMPARE(addRefuellings(m_program, 5, "NACH"), QString());
    const QByteArray changed = readAll(m_program + "/Tanken.db");

    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    const QString program = m_root->filePath(programFolder);
    const QString folder = m_root->filePath(backupFolder);
    const int code = command == "backup" ? backup::runSaveCommand(program, folder, out, err)
                                         : backup::runRestoreCommand(program, folder, out, err);
    // QTextStream buffers its output, so both streams are flushed before their strings are read.
    out.flush();
    err.flush();
    QCOMPARE(code, exitCode);
    // Success text goes to out and error text goes to err. The stream not used for the result must
    // stay empty.
    QVERIFY2((code == 0 ? outText : errText).contains(output), qPrintable(outText + errText));
    QCOMPARE(code == 0 ? errText : outText, QString());
    const bool restored = command == "restore" && code == 0;
    // Only a successful restore brings back the saved bytes. Every failure, and every backup,
    // leaves the changed table as it was.
    QCOMPARE(readAll(m_program + "/Tanken.db"), restored ? tanken : changed);
}

void TestBackup::headlessRestoreRefusedWhileTheProgramIsOpen() {
    QVERIFY(save(m_backup).ok);
    QCOMPARE(addRefuellings(m_program, 5, "NACH"), QString());
    const Files before = allFiles(m_program);

    SingleInstanceGuard runningProgram;
    // This process now holds the program's instance lock in the runtime folder set by
    // initTestCase.
    QVERIFY(runningProgram.tryAcquire());
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    // The restore is refused with exit code 1 before it touches any file.
    QCOMPARE(backup::runRestoreCommand(m_program, m_backup, out, err), 1);
    err.flush();
    QVERIFY2(errText.contains("QV-Pendrova ist geöffnet"), qPrintable(errText));
    QCOMPARE(allFiles(m_program), before);
}

void TestBackup::saveRefusesADamagedTableAndKeepsTheLastArchive_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The kind column picks the damaged Master.db written in the test body, and reason is one part
    // of the expected error.
    QTest::newRow("random bytes") << "random"
                                  << "keine lesbare Tabelle";
    QTest::newRow("zero length") << "empty"
                                 << "keine lesbare Tabelle";
    QTest::newRow("other fields") << "fields"
                                  << "nicht die Felder von „Master.db“";
    QTest::newRow("another table") << "another"
                                   << "Master.db";
}

// A save must never replace the last good archive by one that a restore
// refuses: every table is checked as a restore will check it.
void TestBackup::saveRefusesADamagedTableAndKeepsTheLastArchive() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // This first save is the last good archive, and every later check compares daten.pd against
    // its bytes.
    QVERIFY(save(m_backup).ok);
    const QString archive = m_backup + "/daten.pd";
    const QByteArray lastGood = readAll(archive);
    const QByteArray tanken = readAll(m_program + "/Tanken.db");

    QByteArray damaged;
    if (kind == "random") {
        // The formula gives the same 8192 bytes on every run, each between 0 and 250. For example,
        // i = 0 gives 13 and i = 1 gives 7932 % 251 = 151.
        for (int i = 0; i < 8192; ++i)
            damaged.append(char((i * 7919 + 13) % 251));
    } else if (kind == "fields") {
        damaged = otherTable(*m_root);
    } else if (kind == "another") {
        damaged = tanken;
    }
    // For "empty", damaged stays empty, so Master.db is written with zero length.
    QVERIFY(writeFile(m_program + "/Master.db", damaged));

    const backup::Outcome outcome = save(m_backup);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.damagedTable, QString("Master.db"));
    for (const QString& word :
         {QString("Die Tabelle „Master.db“ ist beschädigt"), reason, QString("bleibt unverändert")})
        QVERIFY2(outcome.error.contains(word), qPrintable(outcome.error + " <-> " + word));
    // The refused save must leave daten.pd byte for byte as it was.
    QCOMPARE(readAll(archive), lastGood);

    // The headless command says the same and fails.
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QCOMPARE(backup::runSaveCommand(m_program, m_backup, out, err), 1);
    err.flush();
    QVERIFY2(errText.contains("„Master.db“"), qPrintable(errText));
    QCOMPARE(readAll(archive), lastGood);

    // The last good archive brings the table back.
    const backup::Outcome restored = restore(m_backup);
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QCOMPARE(integrity(m_program + "/Master.db"), QString("ok"));
    QCOMPARE(readAll(m_program + "/Tanken.db"), tanken);
}

void TestBackup::restoreWritesOnlyTheProgramsOwnFiles() {
    const QByteArray master = readAll(m_program + "/Master.db");
    QVERIFY(
        writeZip(m_backup + "/daten.pd", {{"Master.db", master},
                                          {"Master.MB", "memo"},
                                          {"bomb.db", QByteArray(100000, '\0')},
                                          {"Mas\x01ter.db", master},
                                          {TZipArchiver::ExtractJournalName, "Master.db\n"},
                                          {".Master.db.abcdef.part", master},
                                          {"notes.txt", "x"},
                                          {"Master.db.db", master},
                                          {"sub/Termine.DB", readAll(m_program + "/Termine.DB")}}));
    // Without Master.db in the folder, its presence afterwards shows that the restore wrote it.
    QVERIFY(QFile::remove(m_program + "/Master.db"));
    QStringList before = QDir(m_program).entryList(QDir::Files | QDir::Hidden);

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // 9 members minus 6 skipped leaves 3 written. The file list grows only by Master.db and
    // Master.MB, so the third write lands on a name that already existed.
    QCOMPARE(outcome.files, 3);
    QStringList expected = before + QStringList{"Master.db", "Master.MB"};
    expected.removeDuplicates();
    expected.sort();
    QStringList after = QDir(m_program).entryList(QDir::Files | QDir::Hidden);
    after.sort();
    QCOMPARE(after, expected);
    QCOMPARE(readAll(m_program + "/Master.db"), master);
    QCOMPARE(outcome.skipped.size(), 6);
    const QString text = backup::skippedMembersText(outcome.skipped);
    for (const QString& name : {QString("„bomb.db“"), QString("„notes.txt“"),
                                QString("„%1“").arg(TZipArchiver::ExtractJournalName)})
        QVERIFY2(text.contains(name), qPrintable(text));
    // The control character in "Mas\x01ter.db" must not appear in the text shown to the user.
    QVERIFY2(!text.contains(QChar(1)), qPrintable(text));
}

void TestBackup::restoreRefusesAnArchiveThatUnpacksTooMuch() {
    // 300 MB of zeros pack into a few hundred kilobytes.
    const QByteArray zeros(300 * 1024 * 1024, '\0');
    QVERIFY(writeZip(m_backup + "/daten.pd", {{"Tanken.db", zeros}}));
    // This proves the archive is small on disk, so the refusal has to come from the unpacked size.
    QVERIFY(QFileInfo(m_backup + "/daten.pd").size() < 1024 * 1024);
    const Files before = allFiles(m_program);
    const backup::Outcome outcome = restore(m_backup);
    QVERIFY(!outcome.ok);
    // The message names the ratio of unpacked size to archive size. The check uses only a part of
    // that phrase.
    QVERIFY2(outcome.error.contains("fache seiner Größe"), qPrintable(outcome.error));
    QCOMPARE(allFiles(m_program), before);
}

void TestBackup::restoredWalTableLeavesNothingBehind() {
    const QString other = makeFolder(*m_root, "other");
    schema::createTables(other);
    QCOMPARE(addRefuellings(other, 40, "WAL"), QString());
    QCOMPARE(runSql(other + "/Tanken.db", "PRAGMA journal_mode=WAL"), QString("wal"));
    // Byte 18 of an SQLite header is the file format write version. It is 2 for a WAL database and
    // 1 for rollback journal mode.
    QCOMPARE(readAll(other + "/Tanken.db").at(18), char(2));
    QVERIFY(writeZip(m_backup + "/daten.pd", {{"Tanken.db", readAll(other + "/Tanken.db")}}));

    const backup::Outcome outcome = restore(m_backup);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(firstPlate(m_program), QString("WAL-1"));
    // The restored table must be switched back to rollback journal mode, with its header and
    // journal_mode agreeing.
    QCOMPARE(readAll(m_program + "/Tanken.db").at(18), char(1));
    QCOMPARE(runSql(m_program + "/Tanken.db", "PRAGMA journal_mode"), QString("delete"));
    QCOMPARE(QDir(m_program).entryList({"*-wal", "*-shm"}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestBackup::restoreRefusesCaseTwins() {
    QVERIFY(save(m_backup).ok);
    // master.db differs from Master.db only in case, so on a case-sensitive file system the two
    // names are both present.
    QVERIFY(QFile::copy(m_program + "/Master.db", m_program + "/master.db"));
    // Extra rows make the folder differ from the archive, so a restore that went ahead would show
    // in the comparison.
    QCOMPARE(addRefuellings(m_program, 5, "NACH"), QString());
    const Files before = allFiles(m_program);
    const backup::Outcome outcome = restore(m_backup);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains("„Master.db“ und „master.db“"), qPrintable(outcome.error));
    QVERIFY2(outcome.error.contains("Es wurde nichts verändert"), qPrintable(outcome.error));
    QCOMPARE(allFiles(m_program), before);
}

void TestBackup::restoreOntoAFullDiskBlamesTheDisk() {
    QCOMPARE(addRefuellings(m_program, 3000, "VOLL"), QString());
    QVERIFY(save(m_backup).ok);
    const Files before = allFiles(m_program);
    // A file size limit fails the writes as a full disk does.
    struct rlimit old {};
    // RLIMIT_FSIZE makes any write past the limit fail with EFBIG, just as it would on a full
    // disk.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // lets the write fail with an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const backup::Outcome outcome = restore(m_backup);
    // The limit and handler are reset before any QVERIFY. A failing check returns from the
    // function and would otherwise leave the 16 KiB limit in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains("nicht genug Platz"), qPrintable(outcome.error));
    // The error must blame the disk and vouch for the archive, and it must not call anything
    // damaged.
    QVERIFY2(outcome.error.contains("Das Archiv ist in Ordnung"), qPrintable(outcome.error));
    QVERIFY2(!outcome.error.contains("beschädigt"), qPrintable(outcome.error));
    QCOMPARE(allFiles(m_program), before);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
