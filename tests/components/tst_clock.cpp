/*
 * Checks the order in which Clock::today picks its date: a date fixed with setToday wins, then a
 * QV_TODAY environment value in year-month-day form with surrounding blanks trimmed, then the real
 * date. The cleanup slot resets the fixed date and unsets the variable after every test function,
 * so no case leaks into the next.
 */
#include "components/Clock.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;

class TstClock : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Clock::reset();
        qunsetenv("QV_TODAY");
    }
    void realDateByDefault();
    void fixedDateWinsOverEnvironment();
    void environmentDate_data();
    void environmentDate();
};

void TstClock::realDateByDefault() {
    qunsetenv("QV_TODAY");
    QCOMPARE(Clock::today(), QDate::currentDate());
}

void TstClock::fixedDateWinsOverEnvironment() {
    qputenv("QV_TODAY", "2001-02-03");
    Clock::setToday(QDate(1999, 8, 23));
    QCOMPARE(Clock::today(), QDate(1999, 8, 23));
    Clock::reset();
    QCOMPARE(Clock::today(), QDate(2001, 2, 3));
    Clock::setToday(QDate()); // an invalid date fixes nothing
    QCOMPARE(Clock::today(), QDate(2001, 2, 3));
}

void TstClock::environmentDate_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDate>("expected"); // invalid: the real date
    QTest::newRow("date") << QByteArray("2000-02-29") << QDate(2000, 2, 29);
    QTest::newRow("blanks around") << QByteArray(" 2000-12-31 ") << QDate(2000, 12, 31);
    // 1999 is no leap year, so this value cannot be read and the real date is expected.
    QTest::newRow("impossible day") << QByteArray("1999-02-29") << QDate();
    QTest::newRow("German form") << QByteArray("23.08.1999") << QDate();
    QTest::newRow("empty") << QByteArray("") << QDate();
}

void TstClock::environmentDate() {
    QFETCH(QByteArray, value);
    QFETCH(QDate, expected);
    qputenv("QV_TODAY", value);
    // Only a non-blank value that cannot be read is expected to warn, naming the variable; the
    // empty row sets no expectation, since an expected message that never comes fails the test.
    if (!expected.isValid() && !value.trimmed().isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QV_TODAY"));
    QCOMPARE(Clock::today(), expected.isValid() ? expected : QDate::currentDate());
}

QTEST_GUILESS_MAIN(TstClock)
#include "tst_clock.moc"
