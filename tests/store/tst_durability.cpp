// Killing the program while it saves: every table file stays intact and every
// record whose post returned is still there. The test starts itself as the
// child that writes, and kills it at random moments.
#include "store/BatchMove.h"
#include "store/Connection.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace qv;

namespace {

// Child: posts vehicles one by one and reports each saved plate.
int childPosts(const QString& folder) {
    Table master(folder, QStringLiteral("Master.db"));
    master.open();
    for (int n = 0;; ++n) {
        master.append();
        master.setValue(QStringLiteral("Kennzeichen"), QStringLiteral("P-%1").arg(n));
        master.setValue(QStringLiteral("Bemerkungen"), QString(2000, QLatin1Char('x')));
        master.post();
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

// Child: copies the refuellings into the result table again and again.
int childCopies(const QString& folder) {
    Table fuel(folder, QStringLiteral("Tanken.db"));
    fuel.open();
    for (;;) {
        BatchMove::copy(fuel, folder, QStringLiteral("Ergebnis.db"));
        std::printf("copied\n");
        std::fflush(stdout);
    }
}

QString integrity(const QString& file) {
    // Read-write, as the program opens its tables: a journal left by the
    // killed writer is rolled back on the first read.
    Connection c(file);
    Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
    return st.step() ? st.value(0).toString() : QStringLiteral("no answer");
}

void checkEveryTableFile(const QString& folder) {
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files);
    QVERIFY(files.size() >= 12);
    for (const QString& f : files)
        QCOMPARE(integrity(QDir(folder).filePath(f)), QStringLiteral("ok"));
}

void killAfterRandomDelay(QProcess& child) {
    QVERIFY(child.waitForStarted());
    QTest::qWait(int(QRandomGenerator::global()->bounded(30, 250)));
    child.kill(); // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished());
}

} // namespace

class DurabilityTest : public QObject {
    Q_OBJECT
private slots:
    void killedDuringPostsLosesNothingSaved();
    void killedDuringACopyLeavesTheOldOrTheNewResult();
};

void DurabilityTest::killedDuringPostsLosesNothingSaved() {
    QTemporaryDir dir;
    schema::createTables(dir.path());
    for (int trial = 0; trial < 8; ++trial) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-post"), dir.path()});
        killAfterRandomDelay(child);
        const QStringList reported = QString::fromLatin1(child.readAllStandardOutput())
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        checkEveryTableFile(dir.path());
        Table master(dir.path(), QStringLiteral("Master.db"));
        master.open();
        QSet<QString> plates;
        for (master.first(); !master.eof(); master.next())
            plates.insert(master.asString(QStringLiteral("Kennzeichen")));
        for (const QString& n : reported)
            QVERIFY2(plates.contains(QStringLiteral("P-") + n), qPrintable(n));
        master.close();
        // Start the next trial from an empty register.
        Connection c(QDir(dir.path()).filePath(QStringLiteral("Master.db")));
        c.exec(QStringLiteral("DELETE FROM Master"));
    }
}

void DurabilityTest::killedDuringACopyLeavesTheOldOrTheNewResult() {
    QTemporaryDir dir;
    schema::createTables(dir.path());
    {
        Connection c(QDir(dir.path()).filePath(QStringLiteral("Tanken.db")));
        c.exec(QStringLiteral("BEGIN"));
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Tanken (Kennzeichen, Fahrer, Liter) VALUES (?, 'Müller, Jürgen', ?)"));
        for (int i = 0; i < 40000; ++i) {
            st.bindText(1, QStringLiteral("HH-QV %1").arg(i % 500));
            st.bind(2, 40.0 + i % 10);
            st.run();
        }
        c.exec(QStringLiteral("COMMIT"));
    }
    for (int trial = 0; trial < 8; ++trial) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child-copy"), dir.path()});
        killAfterRandomDelay(child);
        checkEveryTableFile(dir.path());
        Table result(dir.path(), QStringLiteral("Ergebnis.db"));
        result.open();
        // Either the empty installation table (no copy finished yet) or a
        // whole copy: never a part of one.
        QVERIFY2(result.recordCount() == 0 || result.recordCount() == 40000,
                 qPrintable(QString::number(result.recordCount())));
    }
}

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--child-post") == 0)
        return childPosts(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--child-copy") == 0)
        return childCopies(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    DurabilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
