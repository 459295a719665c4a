/*
 * Tests the single-instance lock, using the test executable itself as the other instance when it
 * is started with "--hold" or "--crash". OtherInstance starts such a child, waits for its "locked"
 * line and ends it by closing its input. The tests then check that a held lock refuses, that a
 * released or crashed holder does not block, and that an old lock file still refuses while its
 * holder runs.
 */
#include "components/SingleInstanceGuard.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

// The test executable doubles as the other instance: "--hold <folder>" takes
// the lock and keeps it until its input closes, "--crash <folder>" takes it
// and ends without releasing it.
int runOtherInstance(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QV-Pendrova"));
    const QString mode = QString::fromLocal8Bit(argv[1]);
    SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName,
                              QString::fromLocal8Bit(argv[2]));
    // A refused child prints "refused" and exits with 2, which finish() counts as a failure.
    if (!guard.tryAcquire()) {
        std::puts("refused");
        return 2;
    }
    std::puts("locked");
    // Flushed at once because stdout to a pipe is buffered, and the parent is waiting for this
    // line.
    std::fflush(stdout);
    if (mode == QLatin1String("--crash"))
        std::_Exit(0); // no destructor runs: the lock file stays behind
    // Blocks until the parent closes the child's input, holding the lock in the meantime.
    std::getchar();
    return 0;
}

class OtherInstance {
public:
    OtherInstance(const QString& mode, const QString& folder) {
        m_process.start(QCoreApplication::applicationFilePath(), {mode, folder});
    }
    ~OtherInstance() {
        // Closing the input ends a "--hold" child; a child that has not ended within five seconds
        // is killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool waitUntilLocked() {
        // Each wait gives up after five seconds without output, so a child that never locks makes
        // this return false.
        while (m_process.waitForReadyRead(5000)) {
            if (m_process.readAll().contains("locked"))
                return true;
        }
        return false;
    }
    bool finish() {
        m_process.closeWriteChannel();
        // True only for a child that held the lock and ended normally.
        return m_process.waitForFinished(5000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("QV-Pendrova")); }
    void secondGuardInSameProcessRefused();
    void otherRunningInstanceRefuses();
    void longRunningInstanceStillRefuses();
    void crashedInstanceDoesNotBlock();
    void defaultFolderIsUsable();
};

void TstSingleInstance::secondGuardInSameProcessRefused() {
    qv::test::TempFolder folder;
    {
        SingleInstanceGuard first(SingleInstanceGuard::ProgramLockName, folder.path());
        QVERIFY(first.tryAcquire());
        QVERIFY(first.tryAcquire()); // asking again keeps it
        QCOMPARE(first.lockFilePath(), folder.filePath(QStringLiteral("QVPDrovO60.lock")));
        SingleInstanceGuard second(SingleInstanceGuard::ProgramLockName, folder.path());
        // A second guard with the same name and folder in the same process is refused.
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.isAcquired());
    }
    // The first guard's destructor released the lock, so a new guard gets it.
    SingleInstanceGuard afterRelease(SingleInstanceGuard::ProgramLockName, folder.path());
    QVERIFY(afterRelease.tryAcquire());
}

void TstSingleInstance::otherRunningInstanceRefuses() {
    qv::test::TempFolder folder;
    OtherInstance other(QStringLiteral("--hold"), folder.path());
    QVERIFY(other.waitUntilLocked());
    {
        SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName, folder.path());
        QVERIFY(!guard.tryAcquire());
    }
    QVERIFY(other.finish());
    SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName, folder.path());
    QVERIFY(guard.tryAcquire());
}

// A lock is not stale for its age: the program may run for days.
void TstSingleInstance::longRunningInstanceStillRefuses() {
    qv::test::TempFolder folder;
    OtherInstance other(QStringLiteral("--hold"), folder.path());
    QVERIFY(other.waitUntilLocked());
    QFile lockFile(folder.filePath(QStringLiteral("QVPDrovO60.lock")));
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    // Backdating the lock file's modification time by three days must not make it count as stale.
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
    lockFile.close();

    SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName, folder.path());
    QVERIFY(!guard.tryAcquire());
    QVERIFY(other.finish());
}

void TstSingleInstance::crashedInstanceDoesNotBlock() {
    qv::test::TempFolder folder;
    {
        OtherInstance crashed(QStringLiteral("--crash"), folder.path());
        QVERIFY(crashed.waitUntilLocked());
    }
    // The crashed child left its lock file behind, yet a new guard acquires the lock, so the file
    // alone does not block.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("QVPDrovO60.lock"))));
    SingleInstanceGuard guard(SingleInstanceGuard::ProgramLockName, folder.path());
    QVERIFY(guard.tryAcquire());
}

void TstSingleInstance::defaultFolderIsUsable() {
    // The process id in the name keeps concurrent test runs from sharing one lock file in the
    // default folder.
    SingleInstanceGuard guard(
        QStringLiteral("QVPDrovO60-test-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(guard.lockFilePath().startsWith(SingleInstanceGuard::defaultFolder()));
    QVERIFY(guard.tryAcquire());
}

int main(int argc, char* argv[]) {
    // A child start is recognised before QTest sees the arguments, since QTest would not accept
    // these options.
    if (argc == 3 && (qstrcmp(argv[1], "--hold") == 0 || qstrcmp(argv[1], "--crash") == 0))
        return runOtherInstance(argc, argv);
    QCoreApplication app(argc, argv);
    TstSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
