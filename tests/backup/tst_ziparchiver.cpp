/*
 * Tests TZipArchiver, FileMask and bareMemberName against real files in a fresh temporary folder
 * for each test function. init creates the folder and a new archiver, and routes every archiver
 * message into m_messages so that tests can compare them. Archives are made in three ways: by the
 * archiver's Add, by libzip through writeZip, or by the external zip tool. They are read back
 * either by restore, which sets the archive, the base folder and the bare table patterns and then
 * calls Extract, or by unzip. Most checks compare snapshot maps of relative path to contents,
 * taken before and after, so both changed files and left-over temporary files show.
 */
#include "backup/FileMask.h"
#include "backup/MemberName.h"
#include "backup/TZipArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <zip.h>

using qv::TZipArchiver;

namespace {

using Files = QMap<QString, QByteArray>;

// Both addTableSpecs and useBarePatterns use these four patterns, so backup and restore always
// select the same kinds of table files.
const QStringList kTablePatterns = {"*.mb", "*.db", "*.px", "*.val"};

// Every line repeats the seed and a fixed set of words, and i * 7 % 1000 only varies the digits.
// Deflate therefore shrinks 4000 such lines by well over four to one, which the Master.db check in
// addWritesBareNamesThatUnzipAccepts depends on.
QByteArray compressibleText(int lines, const QByteArray& seed) {
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += seed + " Zeile " + QByteArray::number(i) + " Kennzeichen B-QV " +
                QByteArray::number(i * 7 % 1000) + "\n";
    return text;
}

// A data folder as the program keeps it: table files of all four kinds, in
// mixed letter case, beside files that are no part of a backup.
Files tableFiles(const QByteArray& seed) {
    // Eight entries, so every test that backs up or restores all of them expects a count of 8.
    // Empty.db covers a zero-byte member and Prüfung.db a non-ASCII name.
    return {
        {"Master.db", compressibleText(4000, "Master " + seed)},
        {"Termine.DB", compressibleText(50, "Termine " + seed)},
        {"Vorlagen.DB", "Vorlagen " + seed},
        {"Empty.db", QByteArray()},
        {"Kasse.px", "index " + seed},
        {"Notes.mb", QByteArray(3000, 'm') + seed},
        {"Check.VAL", "val " + seed},
        {"Prüfung.db", "umlaut " + seed},
    };
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // Truncate replaces any earlier contents, so rewriting an archive in place leaves no trailing
    // old bytes.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The "<missing>" marker keeps a file that cannot be opened distinct from an empty one when
    // two snapshots are compared.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void writeFiles(const QString& folder, const Files& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(folder + "/" + it.key(), it.value());
}

// Every file below `folder`, hidden ones too, by relative path: shows both
// changed contents and left-over temporary files.
Files snapshot(const QString& folder) {
    Files files;
    // QDir::Hidden and QDir::System also catch dot-files such as temporary or journal files.
    // Subdirectories catches files written into nested folders. QMap keeps the keys sorted, so the
    // order in which files are listed does not matter.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

struct Member {
    QString name;
    QByteArray data;
    // ZIP_CM_DEFLATE is the default. A test picks ZIP_CM_STORE to get a member whose stored bytes
    // are the plain data.
    zip_int32_t method = ZIP_CM_DEFLATE;
};

// Archives with any member names, written by libzip directly.
void writeZip(const QString& path, const QList<Member>& members) {
    int code = 0;
    // ZIP_CREATE | ZIP_TRUNCATE replaces any existing archive at the path, so each call yields
    // exactly the listed members.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const Member& member : members) {
        // The last argument 0 tells libzip not to free the buffer. The QByteArrays in members must
        // therefore stay alive until zip_close, which they do because the list is held for the
        // whole call.
        zip_source_t* source =
            zip_source_buffer(archive, member.data.constData(), member.data.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY2(index >= 0, zip_strerror(archive));
        QCOMPARE(zip_set_file_compression(archive, index, member.method, 0), 0);
    }
    // libzip writes the archive only at zip_close, so write errors appear here rather than at
    // zip_file_add.
    QVERIFY2(zip_close(archive) == 0, zip_strerror(archive));
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged channels put the tool's error text into output, so a failure message shows what the
    // tool complained about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // After a timeout the default ToolRun is returned, with exitCode -1 and no output, so every
    // exit-code check fails.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// The member names as `unzip -l` lists them.
QStringList unzipListing(const QString& output) {
    // unzip -l prints its member table between two dashed lines. The first dashed line opens the
    // table and the second closes it and ends the loop. A row holds size, date, time and name, and
    // the name is everything after the time, so a name containing spaces stays whole.
    QStringList names;
    bool inTable = false;
    static const QRegularExpression row(R"(^\s*\d+\s+\S+\s+\S+\s+(.+)$)");
    for (const QString& line : output.split('\n')) {
        if (line.startsWith("---------")) {
            if (inTable)
                break;
            inTable = true;
            continue;
        }
        const auto match = row.match(line);
        if (inTable && match.hasMatch())
            names.append(match.captured(1).trimmed());
    }
    // Sorted so that the result can be compared with sortedKeys regardless of the archive's member
    // order.
    names.sort();
    return names;
}

// Reads a little-endian unsigned field of `width` bytes, starting at the highest byte and shifting
// left. For example, the bytes 10 27 00 00 give 0x2710, which is 10000.
qint64 localHeaderField(const QByteArray& bytes, qsizetype at, int width) {
    qint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Flips one byte in the middle of the stored data of `member`.
QByteArray withFlippedDataByte(QByteArray archive, const QByteArray& member) {
    // The local file header is a fixed 30 bytes followed by the name. Its compressed size is at
    // offset 18 (4 bytes) and its extra-field length at offset 28 (2 bytes), and the data starts
    // after the name and the extra field. For example, a name at 200 with no extra field and a
    // compressed size of 1000 puts the flipped byte at 200 + 9 + 500 = 709.
    const qsizetype nameAt = archive.indexOf(member); // first: in the local header
    const qsizetype header = nameAt - 30;
    const qint64 compressed = localHeaderField(archive, header + 18, 4);
    const qint64 extra = localHeaderField(archive, header + 28, 2);
    const qsizetype dataAt = nameAt + member.size() + extra;
    // XOR with 0x5a always changes the byte. A stored member then fails its CRC check, and a
    // deflated one fails to inflate or fails its CRC.
    archive[dataAt + compressed / 2] = char(archive[dataAt + compressed / 2] ^ 0x5a);
    return archive;
}

// Sorted in the same way as unzipListing sorts, so that the two lists compare directly.
QStringList sortedKeys(const Files& files) {
    QStringList keys = files.keys();
    keys.sort();
    return keys;
}

// Returns the tools that cannot be found on PATH. An empty list means every tool is present.
QStringList requireTools(const QStringList& tools) {
    QStringList missing;
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing.append(tool);
    }
    return missing;
}

} // namespace

// Qt calls init before every test function and before every data row. m_dir and m_archiver are
// therefore fresh each time, and no handler, option or file spec carries over between cases.
class TestZipArchiver : public QObject {
    Q_OBJECT

private slots:
    void init();

    void specsAndMemberNames_data();
    void specsAndMemberNames();
    void addWritesBareNamesThatUnzipAccepts();
    void saveWritesAFreshArchiveThatRestores();
    void archiveMadeByZipToolRestores();

    void componentMessages_data();
    void componentMessages();
    void archiveNameWithoutZipEntries_data();
    void archiveNameWithoutZipEntries();

    void failedSaveKeepsTheOldArchive_data();
    void failedSaveKeepsTheOldArchive();

    void damagedArchiveIsRefused_data();
    void damagedArchiveIsRefused();
    void hostileMemberNamesStayInsideTheBaseFolder();
    void extractReplacesOnlyWhatTheArchiveHolds();
    void refusedMemberReplacesNothing();
    void failedReplacementPutsTheOldFilesBack();
    void withoutOverwriteExistingFilesStay();

private:
    TZipArchiver& archiver() { return *m_archiver; }
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    QString makeFolder(const QString& relative) {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Appends folder-qualified masks, one per table pattern, to whatever FileSpecs already holds.
    void addTableSpecs(const QString& folder) {
        for (const QString& pattern : kTablePatterns)
            archiver().FileSpecs().append(folder + "/" + pattern);
    }
    // Clears FileSpecs first, so that Extract selects members by the bare patterns alone.
    void useBarePatterns() {
        archiver().FileSpecs().clear();
        archiver().FileSpecs().append(kTablePatterns);
    }
    // Returns Extract's count of members written. The tests expect 0 whenever the restore is
    // refused as a whole.
    int restore(const QString& archive, const QString& folder) {
        archiver().SetArchiveName(archive);
        archiver().SetExtractBaseDir(folder);
        useBarePatterns();
        return archiver().Extract();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TZipArchiver> m_archiver;
    // Every text the archiver hands to its message handler, in order. It is cleared in init.
    QStringList m_messages;
};

void TestZipArchiver::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_archiver = std::make_unique<TZipArchiver>();
    m_messages.clear();
    // The handler captures this and appends to m_messages. A test can therefore require exactly
    // one message, or none.
    m_archiver->SetMessageHandler([this](const QString& message) { m_messages.append(message); });
}

void TestZipArchiver::specsAndMemberNames_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("matches");
    // Matching ignores letter case but must cover the whole name, so "*.db" matches neither
    // "Master.dbf" nor "Master.db.bak".
    QTest::newRow("upper-case suffix") << "*.db"
                                       << "Termine.DB" << true;
    QTest::newRow("mixed case") << "*.db"
                                << "Master.Db" << true;
    QTest::newRow("upper-case pattern") << "*.VAL"
                                        << "check.val" << true;
    QTest::newRow("longer suffix") << "*.db"
                                   << "Master.dbf" << false;
    QTest::newRow("suffix inside") << "*.db"
                                   << "Master.db.bak" << false;
    QTest::newRow("exact name") << "Master.db"
                                << "MASTER.DB" << true;
    QTest::newRow("question mark") << "Kass?.px"
                                   << "Kasse.PX" << true;
}

void TestZipArchiver::specsAndMemberNames() {
    QFETCH(QString, pattern);
    QFETCH(QString, fileName);
    QFETCH(bool, matches);
    // A mask with an empty folder matches against the file name alone.
    const qv::FileMask bare{QString(), pattern};
    QCOMPARE(bare.matches(fileName), matches);

    // The folder part goes, whichever separator a mask was written with.
    for (const QString folder : {"/daten/qv", "C:\\QV"}) {
        const qv::FileMask mask = qv::FileMask::parse(folder + "/" + pattern);
        QCOMPARE(mask.pattern, pattern);
        QCOMPARE(mask.folder, QDir::fromNativeSeparators(QString(folder)));
    }
    // A mask with no separator has an empty folder.
    QCOMPARE(qv::FileMask::parse(pattern).folder, QString());
}

void TestZipArchiver::addWritesBareNamesThatUnzipAccepts() {
    const QStringList missing = requireTools({"unzip"});
    if (!missing.isEmpty())
        QSKIP(qPrintable("missing tool: " + missing.join(", ")));
    const QString program = makeFolder("prog");
    const Files tables = tableFiles("1");
    writeFiles(program, tables);
    writeFile(program + "/readme.txt", "no table");
    writeFile(program + "/Master.db.bak", "no table either");
    const QString backup = makeFolder("backup");
    const QString archive = backup + "/daten.pd";

    archiver().SetArchiveName(archive);
    addTableSpecs(program);
    // Master.db is matched by both "*.db" and "M*.DB", yet the count below is still tables.size().
    // The archiver adds a file only once, and it skips readme.txt and Master.db.bak.
    archiver().FileSpecs().append(program + "/M*.DB"); // Master.db a second time
    QCOMPARE(archiver().Add(), tables.size());
    QVERIFY2(!archiver().Failed(), qPrintable(archiver().LastError()));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    // Add empties FileSpecs, so each backup must set its masks again.
    QVERIFY(archiver().FileSpecs().isEmpty());
    // The only file left in the backup folder is the archive itself; no temporary file remains.
    QCOMPARE(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList{"daten.pd"});

    // unzip -t checks every member's CRC. unzip -l then proves that the member names carry no
    // folder part.
    const ToolRun test = runTool("unzip", {"-t", archive}, backup);
    QVERIFY2(test.exitCode == 0, qPrintable(test.output));
    const ToolRun listing = runTool("unzip", {"-l", archive}, backup);
    QCOMPARE(listing.exitCode, 0);
    QCOMPARE(unzipListing(listing.output), sortedKeys(tables));

    const QString unpacked = makeFolder("unpacked");
    QCOMPARE(runTool("unzip", {"-o", "-q", archive, "-d", unpacked}, backup).exitCode, 0);
    QCOMPARE(snapshot(unpacked), tables);

    // The large table is deflated, not stored.
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    QVERIFY(zip);
    zip_stat_t stat;
    // zip_stat looks the member up by its bare name. Compression must be better than four to one.
    QCOMPARE(zip_stat(zip, "Master.db", 0, &stat), 0);
    QCOMPARE(int(stat.comp_method), ZIP_CM_DEFLATE);
    QVERIFY(stat.comp_size < stat.size / 4);
    zip_discard(zip);
}

void TestZipArchiver::saveWritesAFreshArchiveThatRestores() {
    const QString program = makeFolder("prog");
    const Files tables = tableFiles("2");
    writeFiles(program, tables);
    const QString archive = path("daten.pd");
    // A prior archive holds a member that the current folder lacks. Restoring the new archive must
    // not bring it back, so Add writes a new archive rather than updating the old one.
    writeZip(archive, {{"Gone.db", "a table deleted since"}, {"Master.db", "old"}});

    QList<QPair<qint64, qint64>> progress;
    archiver().SetProgressHandler([&](qint64 done, qint64 total) {
        progress.append({done, total});
    });
    archiver().SetArchiveName(archive);
    addTableSpecs(program);
    QCOMPARE(archiver().Add(), tables.size());
    QVERIFY(!archiver().Failed());
    // Progress must start at 0, never go down, and end with done equal to total.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first().first, 0);
    QCOMPARE(progress.last().first, progress.last().second);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i].first >= progress[i - 1].first);

    const QString restored = makeFolder("restored");
    QCOMPARE(restore(archive, restored), tables.size());
    QVERIFY2(!archiver().Failed(), qPrintable(archiver().LastError()));
    QCOMPARE(snapshot(restored), tables); // no "Gone.db": the archive holds the current set only
}

void TestZipArchiver::archiveMadeByZipToolRestores() {
    const QStringList missing = requireTools({"zip"});
    if (!missing.isEmpty())
        QSKIP(qPrintable("missing tool: " + missing.join(", ")));
    const QString source = makeFolder("source");
    const Files tables = tableFiles("new");
    writeFiles(source, tables);
    const QString archive = path("daten.pd");
    // -j stores the files without their folder, -5 sets the deflate level and -q silences zip. The
    // restore must accept an archive that it did not write itself.
    QStringList arguments = {"-q", "-5", "-j", archive};
    for (const QString& name : tables.keys())
        arguments.append(source + "/" + name);
    const ToolRun zip = runTool("zip", arguments, source);
    QVERIFY2(zip.exitCode == 0, qPrintable(zip.output));

    const QString program = makeFolder("prog");
    writeFiles(program, tableFiles("old"));
    QCOMPARE(restore(archive, program), tables.size());
    QVERIFY2(!archiver().Failed(), qPrintable(archiver().LastError()));
    // Restoring over a folder holding the "old" contents must replace all eight files.
    QCOMPARE(snapshot(program), tables);
}

void TestZipArchiver::componentMessages_data() {
    QTest::addColumn<bool>("extract");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QString>("message");
    QTest::newRow("add without masks") << false << QStringList() << "daten.pd"
                                       << "Error - no files to zip";
    QTest::newRow("add without archive")
        << false << QStringList{"*.db"} << QString() << "Error - no zip file specified";
    // An archive path that does not exist gives the same message as no archive name at all.
    QTest::newRow("extract of a missing archive") << true << kTablePatterns << "missing/daten.pd"
                                                  << "Error - no zip file specified";
    QTest::newRow("extract without archive")
        << true << kTablePatterns << QString() << "Error - no zip file specified";
}

void TestZipArchiver::componentMessages() {
    QFETCH(bool, extract);
    QFETCH(QStringList, masks);
    QFETCH(QString, archiveName);
    QFETCH(QString, message);
    const QString program = makeFolder("prog");
    writeFiles(program, tableFiles("x"));
    const Files before = snapshot(m_dir->path());

    archiver().SetArchiveName(archiveName.isEmpty() ? QString() : path(archiveName));
    archiver().SetExtractBaseDir(program);
    archiver().FileSpecs() = masks;
    // Each case must report exactly one message, identical to LastError, and set Failed. The whole
    // temporary folder must stay unchanged, so not even an empty archive is created.
    QCOMPARE(extract ? archiver().Extract() : archiver().Add(), 0);
    QCOMPARE(m_messages, QStringList{message});
    QVERIFY(archiver().Failed());
    QCOMPARE(archiver().LastError(), message);
    QCOMPARE(snapshot(m_dir->path()), before);
}

void TestZipArchiver::archiveNameWithoutZipEntries_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("reported");
    const QByteArray signature("PK\x03\x04", 4);
    QTest::newRow("text file") << QByteArray("keine Sicherung\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    // A signature that starts at byte 59990 is found, while one that starts at byte 60000 is not.
    // SetArchiveName therefore searches a bounded prefix of the file for a local header signature.
    QTest::newRow("header near the limit") << QByteArray(59990, ' ') + signature << false;
    QTest::newRow("header beyond the limit") << QByteArray(60000, ' ') + signature << true;
}

void TestZipArchiver::archiveNameWithoutZipEntries() {
    QFETCH(QByteArray, content);
    QFETCH(bool, reported);
    writeFile(path("daten.pd"), content);
    archiver().SetArchiveName(path("daten.pd"));
    QCOMPARE(m_messages, reported ? QStringList{"No valid zip entries found"} : QStringList());

    m_messages.clear();
    // Naming an archive that does not exist yet gives no message, since that is the usual case
    // before a first backup.
    archiver().SetArchiveName(path("nothing-here.pd"));
    QVERIFY(m_messages.isEmpty());
}

void TestZipArchiver::failedSaveKeepsTheOldArchive_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("a table vanishes while saving") << "vanish";
    QTest::newRow("unwritable backup folder") << "read-only";
    QTest::newRow("no file matches") << "no match";
}

void TestZipArchiver::failedSaveKeepsTheOldArchive() {
    QFETCH(QString, failure);
    const QString program = makeFolder("prog");
    writeFiles(program, tableFiles("now"));
    const QString backup = makeFolder("backup");
    const QString archive = backup + "/daten.pd";
    // This archive stands for the last good backup. Its bytes are kept so that the end of the test
    // can prove that they survive unchanged.
    writeZip(archive, {{"Master.db", "the last good backup"}});
    const QByteArray oldArchive = readFile(archive);

    archiver().SetArchiveName(archive);
    if (failure == "vanish") {
        addTableSpecs(program);
        // The progress handler deletes Master.db while Add is already running, so the file
        // vanishes after it was selected.
        archiver().SetProgressHandler(
            [&](qint64, qint64) { QFile::remove(program + "/Master.db"); });
    } else if (failure == "read-only") {
        // Folder permissions do not stop root, so this case would not fail and is skipped.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        // Read and execute only: the folder can be listed but no new file can be created in it.
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        addTableSpecs(program);
    } else {
        archiver().FileSpecs().append(program + "/*.nothing");
    }
    QCOMPARE(archiver().Add(), 0);
    // Write access is restored before the checks, so the temporary folder can still be removed
    // afterwards.
    QFile::setPermissions(backup,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(archiver().Failed());
    QCOMPARE(m_messages, QStringList{archiver().LastError()});
    QVERIFY2(archiver().LastError().contains("bisherige Sicherung bleibt unverändert"),
             qPrintable(archiver().LastError()));
    // Besides the unchanged archive, no temporary file may be left in the backup folder.
    QCOMPARE(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList{"daten.pd"});
    QCOMPARE(readFile(archive), oldArchive);
}

void TestZipArchiver::damagedArchiveIsRefused_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut in half") << "half";
    QTest::newRow("end missing") << "end";
    QTest::newRow("flipped byte, stored member") << "flip stored";
    QTest::newRow("flipped byte, deflated member") << "flip deflated";
    QTest::newRow("foreign archive") << "foreign";
}

void TestZipArchiver::damagedArchiveIsRefused() {
    QFETCH(QString, damage);
    const QString program = makeFolder("prog");
    writeFiles(program, tableFiles("old"));
    const Files before = snapshot(program);

    // A sound member comes first, so a restore that replaced as it went would show.
    const Files fresh = tableFiles("new");
    const QString archive = path("daten.pd");
    if (damage == "foreign") {
        // The foreign archive holds only members that match no table pattern.
        writeZip(archive, {{"urlaub/bild.jpg", "jpeg"}, {"brief.txt", "text"}});
    } else {
        const zip_int32_t method = damage == "flip stored" ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // Termine.DB is the first member and is sound, Master.db is the damaged one and Kasse.px
        // follows. The method of Master.db picks which kind of data a flipped byte hits.
        writeZip(archive, {{"Termine.DB", fresh["Termine.DB"]},
                           {"Master.db", fresh["Master.db"], method},
                           {"Kasse.px", fresh["Kasse.px"]}});
        QByteArray bytes = readFile(archive);
        if (damage == "half")
            bytes.truncate(bytes.size() / 2);
        else if (damage == "end")
            bytes.chop(10);
        else
            bytes = withFlippedDataByte(bytes, "Master.db");
        writeFile(archive, bytes);
    }

    // Every damage must make the whole restore fail before anything is replaced, and the folder
    // must equal its earlier snapshot.
    QCOMPARE(restore(archive, program), 0);
    QVERIFY(archiver().Failed());
    QVERIFY2(archiver().LastError().contains("Es wurde nichts verändert"),
             qPrintable(archiver().LastError()));
    QVERIFY(m_messages.contains(archiver().LastError()));
    QCOMPARE(snapshot(program), before);
}

void TestZipArchiver::hostileMemberNamesStayInsideTheBaseFolder() {
    const QString outer = makeFolder("outer");
    const QString program = makeFolder("outer/prog");
    const QString absolute = path("abs/x.db");
    // Each member name is reduced to its last path component, and backslashes count as separators
    // too. The directory entry "nested/", "..", and "../.." leave no usable name and are skipped.
    // So 5 of the 8 members are written, all directly into prog.
    writeZip(path("daten.pd"), {{"../evil.db", "1"},
                                {absolute, "2"},
                                {"sub\\dir\\y.db", "3"},
                                {"a/b/../../z.db", "4"},
                                {"C:\\Windows\\w.db", "5"},
                                {"nested/", ""},
                                {"..", "6"},
                                {"../..", "7"}});

    QCOMPARE(restore(path("daten.pd"), program), 5);
    QVERIFY2(!archiver().Failed(), qPrintable(archiver().LastError()));
    const Files expected = {
        {"evil.db", "1"}, {"x.db", "2"}, {"y.db", "3"}, {"z.db", "4"}, {"w.db", "5"}};
    QCOMPARE(snapshot(program), expected);
    // Nothing was written beside prog, and nothing at the absolute path named in the archive.
    QCOMPARE(QDir(outer).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"prog"});
    QVERIFY(!QFileInfo::exists(absolute));
    // A name made only of ".." parts gives an empty bare name.
    QCOMPARE(qv::bareMemberName("../../"), QString());
}

void TestZipArchiver::extractReplacesOnlyWhatTheArchiveHolds() {
    const QString program = makeFolder("prog");
    writeFiles(program, {{"Master.db", "old master"},
                         {"Termine.DB", "old appointments"},
                         {"Extra.db", "not in the archive"},
                         {"readme.txt", "no table"}});
    // readme.txt is in the archive but matches no table pattern, so only 2 members are written.
    writeZip(path("daten.pd"), {{"MASTER.DB", "new master"},
                                {"Tanken.db", "new table"},
                                {"readme.txt", "not a table pattern"}});

    // Files not in the archive, such as Extra.db and readme.txt, are left as they were.
    QCOMPARE(restore(path("daten.pd"), program), 2);
    QVERIFY2(!archiver().Failed(), qPrintable(archiver().LastError()));
    // "MASTER.DB" replaces the table the engine finds as Master.db.
    const Files expected = {{"Master.db", "new master"},
                            {"Termine.DB", "old appointments"},
                            {"Extra.db", "not in the archive"},
                            {"Tanken.db", "new table"},
                            {"readme.txt", "no table"}};
    QCOMPARE(snapshot(program), expected);
    // Extract empties FileSpecs, as Add does.
    QVERIFY(archiver().FileSpecs().isEmpty());
}

void TestZipArchiver::refusedMemberReplacesNothing() {
    const QString program = makeFolder("prog");
    writeFiles(program, tableFiles("old"));
    const Files before = snapshot(program);
    const Files fresh = tableFiles("new");
    writeZip(path("daten.pd"),
             {{"Termine.DB", fresh["Termine.DB"]}, {"Master.db", "not a table of ours"}});

    QStringList checked;
    QMutex checkedLock; // members are checked on worker threads
    // The validator receives the member's name and a temporary file holding its extracted bytes.
    // On false it sets the error text, which ends up in LastError.
    archiver().SetMemberValidator(
        [&](const QString& name, const QString& tempPath, QString* error) {
            {
                const QMutexLocker locker(&checkedLock);
                checked.append(name);
            }
            if (readFile(tempPath) == fresh[name])
                return true;
            *error = "keine Tabelle mit den erwarteten Feldern";
            return false;
        });
    QCOMPARE(restore(path("daten.pd"), program), 0);
    checked.sort();
    // Both members are checked even though one fails, so validation runs on every member before
    // anything is replaced.
    QCOMPARE(checked, (QStringList{"Master.db", "Termine.DB"}));
    QVERIFY(archiver().Failed());
    QVERIFY2(archiver().LastError().contains("keine Tabelle mit den erwarteten Feldern"),
             qPrintable(archiver().LastError()));
    QCOMPARE(snapshot(program), before);
}

void TestZipArchiver::failedReplacementPutsTheOldFilesBack() {
    const QString program = makeFolder("prog");
    writeFiles(program, {{"Master.db", "old master"}, {"Termine.DB", "old appointments"}});
    // A folder named Zz.db means the last member cannot be written after the first three have
    // been. The earlier replacements, and the new Neu.db, must then be undone.
    QVERIFY(QDir(program).mkdir("Zz.db")); // a folder in the way of the last member
    const Files before = snapshot(program);
    writeZip(path("daten.pd"), {{"Master.db", "new master"},
                                {"Neu.db", "new table"},
                                {"Termine.DB", "new appointments"},
                                {"Zz.db", "blocked"}});

    QCOMPARE(restore(path("daten.pd"), program), 0);
    QVERIFY(archiver().Failed());
    QVERIFY2(archiver().LastError().contains("Alle Dateien sind auf dem vorherigen Stand"),
             qPrintable(archiver().LastError()));
    // Neu.db must be gone and Master.db and Termine.DB must hold their old contents; Zz.db must
    // still be a folder.
    QCOMPARE(snapshot(program), before);
    QVERIFY(QFileInfo(program + "/Zz.db").isDir());
}

void TestZipArchiver::withoutOverwriteExistingFilesStay() {
    const QString program = makeFolder("prog");
    writeFiles(program, {{"Master.db", "old master"}});
    writeZip(path("daten.pd"), {{"Master.db", "new master"}, {"Tanken.db", "new table"}});
    // With the options cleared, Extract does not overwrite: an existing Master.db stays and only
    // the new Tanken.db is written, giving a count of 1.
    archiver().SetExtractOptions({});
    QCOMPARE(restore(path("daten.pd"), program), 1);
    const Files expected = {{"Master.db", "old master"}, {"Tanken.db", "new table"}};
    QCOMPARE(snapshot(program), expected);
}

QTEST_GUILESS_MAIN(TestZipArchiver)
#include "tst_ziparchiver.moc"
