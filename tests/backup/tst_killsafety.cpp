// Kills the program in the middle of saves and restores, at random points,
// and checks what it leaves: the previous archive intact (or the complete new
// one), and the tables all old or all restored, each sound. The program here
// is this test executable run again as a child, doing what
// "qv-pendrova backup|restore" does.
#include "BackupFixtures.h"

#include "backup/Backup.h"
#include "backup/TZipArchiver.h"
#include "main/HeadlessCommands.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>
#include <zip.h>

using namespace qv;
using namespace qv::test::backupfx;

// In the child, every rename may be slowed down (QV_SLOW_RENAMES_MS), so that
// kills also land between the renames that put restored tables in place.
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    // The next definition of rename in lookup order is resolved once, so this wrapper only adds
    // the delay before passing the call on.
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    // Read once per process. The test process itself leaves it unset, which gives 0 and no delay;
    // runChild sets it for each child.
    static const int delayMs = qEnvironmentVariableIntValue("QV_SLOW_RENAMES_MS");
    if (delayMs > 0)
        ::usleep(useconds_t(delayMs) * 1000);
    return real(from, to);
}

namespace {

// The number of kills per test; each trial draws its own kill point.
constexpr int kTrials = 24;

// Copies only the files of the folder, hidden ones included. An existing target is removed first
// because QFile::copy does not overwrite.
bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(source.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// True when the archive is complete (every member reads back with its
// checksum) and holds exactly `expected`.
bool archiveHolds(const QString& path, const Files& expected) {
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open; each member is then read
    // in full.
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return false;
    Files found;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < entries; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // A member that cannot be opened or stated fails the check, and so does a read shorter
        // than the stated size.
        ok = file && zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0;
        QByteArray data(ok ? qsizetype(stat.size) : 0, Qt::Uninitialized);
        ok = ok && zip_fread(file, data.data(), zip_uint64_t(data.size())) == data.size();
        // The member is closed even after a failed read; a failing close also counts as a damaged
        // archive.
        if (file)
            ok = zip_fclose(file) == 0 && ok;
        if (ok)
            found.insert(QString::fromUtf8(stat.name), data);
    }
    // Discarding the archive, rather than closing it, writes nothing back.
    zip_discard(archive);
    return ok && found == expected;
}

// Names beginning with a dot; after recovery or a finished save none may be left behind.
QStringList hiddenFiles(const QString& folder) {
    return QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestKillSafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killDuringSave();
    void killDuringRestore();

private:
    // Runs the child command; with `killAfterMs` >= 0 kills it then.
    // Returns the exit code, or -1 when it was killed.
    int runChild(const QStringList& command, int killAfterMs, int slowRenamesMs = 0);
    qint64 timeChild(const QStringList& command, int slowRenamesMs = 0);
    QString folder(const QString& name) const { return m_root.filePath(name); }

    // m_root holds every folder of the test; m_runtime serves as the child's XDG_RUNTIME_DIR.
    QTemporaryDir m_root;
    QTemporaryDir m_runtime;
    QRandomGenerator m_random;
    Files m_oldTables;
    Files m_newTables;
    QByteArray m_oldArchive; // an earlier backup, of neither table set
};

void TestKillSafety::initTestCase() {
    QVERIFY(m_root.isValid());
    QVERIFY(m_runtime.isValid());
    // Setting QV_KILL_SEED repeats a run's kill points; the seed in use is printed.
    const quint32 seed = qEnvironmentVariableIsSet("QV_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QV_KILL_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("random kill points from seed %u (QV_KILL_SEED)", seed);
    m_random.seed(seed);

    TZipArchiver archiver;
    backup::configureArchiver(archiver);
    int mark = 0;
    // Three table sets with different row counts and tags: old, new and earlier.
    for (const auto& [name, tag, rows] :
         {std::tuple{"old", "ALT", 60000}, std::tuple{"new", "NEU", 80000},
          std::tuple{"earlier", "FRUEH", 20000}}) {
        schema::createTables(folder(name));
        QCOMPARE(addRefuellings(folder(name), rows, tag), QString());
        // Every file of a set differs from its namesake in the others, so a
        // mix of two sets shows.
        ++mark;
        // Sets a different user_version in every table file of each set (1, 2, 3), so that even
        // tables without refuelling rows differ between the sets.
        for (const QString& table : tableFiles(folder(name)).keys())
            QCOMPARE(
                runSql(folder(name) + "/" + table, QString("PRAGMA user_version = %1").arg(mark)),
                QString());
    }
    m_oldTables = tableFiles(folder("old"));
    m_newTables = tableFiles(folder("new"));
    for (const QString& table : m_oldTables.keys())
        QVERIFY(m_oldTables[table] != m_newTables[table]);
    QDir().mkpath(folder("new-archive"));
    // new-archive is the source for the restore test; the earlier set's daten.pd is the archive a
    // killed save must either keep or replace.
    QVERIFY(backup::save(archiver, folder("new"), folder("new-archive")).ok);
    QDir().mkpath(folder("earlier-archive"));
    QVERIFY(backup::save(archiver, folder("earlier"), folder("earlier-archive")).ok);
    m_oldArchive = readAll(folder("earlier-archive/daten.pd"));
}

int TestKillSafety::runChild(const QStringList& command, int killAfterMs, int slowRenamesMs) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    env.insert("QV_SLOW_RENAMES_MS", QString::number(slowRenamesMs));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + command);
    // -2 means the child did not start.
    if (!child.waitForStarted())
        return -2;
    // waitForFinished returns false while the child still runs; it is then killed with SIGKILL,
    // which it cannot handle. A child that ends sooner falls through to its exit code.
    if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs)) {
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        return -1;
    }
    // At most 120 s; a crash or kill gives -1.
    child.waitForFinished(120000);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// The time includes the child's start-up; -1 if the child did not end with exit code 0.
qint64 TestKillSafety::timeChild(const QStringList& command, int slowRenamesMs) {
    QElapsedTimer timer;
    timer.start();
    if (runChild(command, -1, slowRenamesMs) != 0)
        return -1;
    return timer.elapsed();
}

void TestKillSafety::killDuringSave() {
    const QString program = folder("save-program");
    const QString target = folder("save-target");
    const auto prepare = [&] {
        QDir(program).removeRecursively();
        QDir(target).removeRecursively();
        // Each trial starts with the old tables in the program folder and the earlier archive in
        // the target.
        return copyFolder(folder("old"), program) && copyFolder(folder("earlier-archive"), target);
    };
    const QStringList command{"backup", program, target};
    QVERIFY(prepare());
    const qint64 duration = timeChild(command);
    QVERIFY2(duration > 0, "the save runs to its end when left alone");
    // An uninterrupted save archives exactly the old tables.
    QVERIFY(archiveHolds(target + "/daten.pd", m_oldTables));

    int kept = 0;
    int replaced = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        QVERIFY(prepare());
        // The delay is uniform in [0, 1.1 × duration]; for example, 500 ms gives bounded(551), a
        // delay of 0 to 550 ms, so some children finish before the kill.
        const int delay = int(m_random.bounded(quint32(duration * 11 / 10 + 1)));
        runChild(command, delay);
        QString error;
        QVERIFY2(backup::recoverProgramFolder(program, &error), qPrintable(error));

        const QByteArray archive = readAll(target + "/daten.pd");
        // The archive is either byte for byte the earlier one or a complete archive of the old
        // tables; anything else fails the trial.
        if (archive == m_oldArchive)
            ++kept;
        else if (archiveHolds(target + "/daten.pd", m_oldTables))
            ++replaced;
        else
            QFAIL(qPrintable(QString("trial %1 (kill after %2 ms): the archive is damaged")
                                 .arg(trial)
                                 .arg(delay)));
        // A save, killed or not, leaves the program's tables unchanged.
        QCOMPARE(tableFiles(program), m_oldTables);

        // The next save runs and clears what the killed one left.
        QCOMPARE(runChild(command, -1), 0);
        QVERIFY(archiveHolds(target + "/daten.pd", m_oldTables));
        QCOMPARE(hiddenFiles(target), QStringList());
    }
    qInfo("save killed %d times: old archive kept %d times, new one complete %d times", kTrials,
          kept, replaced);
}

void TestKillSafety::killDuringRestore() {
    const QString program = folder("restore-program");
    const auto prepare = [&] {
        QDir(program).removeRecursively();
        return copyFolder(folder("old"), program);
    };
    // The restore replaces a program folder of old tables with the new set from new-archive.
    const QStringList command{"restore", program, folder("new-archive")};
    QVERIFY(prepare());
    const qint64 plain = timeChild(command);
    QVERIFY2(plain > 0, "the restore runs to its end when left alone");
    QCOMPARE(tableFiles(program), m_newTables);
    // Every other trial slows the renames down, so that kills land among
    // them too.
    constexpr int slowRenamesMs = 15;
    QVERIFY(prepare());
    const qint64 slow = timeChild(command, slowRenamesMs);
    QVERIFY(slow > 0);
    qInfo("restore takes %lld ms, with slow renames %lld ms", plain, slow);

    int old = 0;
    int restored = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        QVERIFY(prepare());
        // Odd trials run with slow renames and use the slow duration as their bound.
        const bool slowed = trial % 2 == 1;
        const qint64 duration = slowed ? slow : plain;
        const int delay = int(m_random.bounded(quint32(duration * 11 / 10 + 1)));
        runChild(command, delay, slowed ? slowRenamesMs : 0);

        // What the program does before it opens its tables again.
        QString error;
        QVERIFY2(backup::recoverProgramFolder(program, &error), qPrintable(error));
        // Recovery leaves no hidden file in the program folder.
        QCOMPARE(hiddenFiles(program), QStringList());
        const Files tables = tableFiles(program);
        // The tables are all old or all new; a mix fails with the trial and delay, which the
        // printed seed can reproduce.
        if (tables == m_oldTables)
            ++old;
        else if (tables == m_newTables)
            ++restored;
        else
            QFAIL(qPrintable(QString("trial %1 (kill after %2 ms%3): the tables are mixed")
                                 .arg(trial)
                                 .arg(delay)
                                 .arg(slowed ? ", slow renames" : "")));
        // Every table file must also pass the integrity check.
        for (const QString& name : tables.keys())
            QVERIFY2(integrity(program + "/" + name) == "ok", qPrintable(name));
    }
    qInfo("restore killed %d times: all old %d times, all restored %d times", kTrials, old,
          restored);
}

int main(int argc, char* argv[]) {
    // With --child, the test executable runs the headless command with --child removed from the
    // arguments; no result from the command gives exit code 2.
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0) {
        std::vector<char*> args{argv[0]};
        args.insert(args.end(), argv + 2, argv + argc);
        const std::optional<int> code = qv::runHeadlessCommand(int(args.size()), args.data());
        return code.value_or(2);
    }
    // Without --child, the tests run as usual.
    QCoreApplication app(argc, argv);
    TestKillSafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killsafety.moc"
