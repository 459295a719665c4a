// Stored values to German texts and back: what grids, reports and the sql
// command show, and what typed input becomes.
#include "store/EngineError.h"
#include "store/FieldValue.h"

#include <QTest>

using namespace qv;

namespace {
// Test field named F of the given type and size. The refusal messages are expected to quote this
// name.
FieldDef field(FieldType type, int size = 0) {
    return {QStringLiteral("F"), type, size, false};
}
} // namespace

class FieldValueTest : public QObject {
    Q_OBJECT
private slots:
    void displayText_data();
    void displayText();
    void typedTextIsParsed_data();
    void typedTextIsParsed();
    void wrongInputIsRefused_data();
    void wrongInputIsRefused();
};

// Number shows only the decimals it needs, so 600.0 shows as 600 and 2541.7999999999997 as 2541,8.
// Money always shows two decimals and a thousands dot, rounding -3.456 to -3,46. Dates stored as
// ISO text show as day.month.year, logical 1 shows as Ja, and null shows empty.
void FieldValueTest::displayText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    const int number = int(FieldType::Number), money = int(FieldType::Money);
    QTest::newRow("consumption") << number << QVariant(7.58) << "7,58";
    QTest::newRow("whole number stored as real") << number << QVariant(600.0) << "600";
    QTest::newRow("sum with binary noise") << number << QVariant(2541.7999999999997) << "2541,8";
    QTest::newRow("small") << number << QVariant(0.005) << "0,005";
    QTest::newRow("money") << money << QVariant(1234.5) << "1.234,50";
    QTest::newRow("money stored as integer") << money << QVariant(qint64(20)) << "20,00";
    QTest::newRow("negative money") << money << QVariant(-3.456) << "-3,46";
    QTest::newRow("date") << int(FieldType::Date) << QVariant(QStringLiteral("1999-03-10"))
                          << "10.03.1999";
    QTest::newRow("logical") << int(FieldType::Logical) << QVariant(qint64(1)) << "Ja";
    QTest::newRow("empty number") << number << QVariant() << "";
    QTest::newRow("empty date") << int(FieldType::Date) << QVariant() << "";
}

void FieldValueTest::displayText() {
    QFETCH(int, type);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(fieldvalue::displayText(field(FieldType(type)), stored), shown);
}

// Parsing accepts a comma or a point as the decimal separator, thousands dots in money, and
// one-digit days or months. Both empty input and the blank date mask give a null QVariant.
void FieldValueTest::typedTextIsParsed_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("decimal comma") << int(FieldType::Number) << "45,5" << QVariant(45.5);
    QTest::newRow("decimal point out of habit")
        << int(FieldType::Number) << "7.58" << QVariant(7.58);
    QTest::newRow("thousands") << int(FieldType::Money) << "1.234,50" << QVariant(1234.5);
    QTest::newRow("date") << int(FieldType::Date) << "24.12.2026"
                          << QVariant(QStringLiteral("2026-12-24"));
    QTest::newRow("date, one-digit day")
        << int(FieldType::Date) << "1.3.1999" << QVariant(QStringLiteral("1999-03-01"));
    QTest::newRow("empty date mask") << int(FieldType::Date) << "  .  .    " << QVariant();
    QTest::newRow("whole number") << int(FieldType::Integer) << "123456"
                                  << QVariant(qint64(123456));
    QTest::newRow("empty number") << int(FieldType::Number) << "" << QVariant();
    QTest::newRow("yes") << int(FieldType::Logical) << "Ja" << QVariant(qint64(1));
}

void FieldValueTest::typedTextIsParsed() {
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    const QVariant got = fieldvalue::parseText(field(FieldType(type), 20), typed);
    // Checked first by nullness, then as text, so an integer, a real or an ISO date string all
    // compare the same way.
    QCOMPARE(got.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(got.toString(), stored.toString());
}

// Each row must be refused: impossible or half-blank dates, two-digit years, letters for a number,
// a fraction for Integer, 40000 for Short, and eleven characters for a Text field of size 10.
void FieldValueTest::wrongInputIsRefused_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::newRow("impossible date") << int(FieldType::Date) << "31.02.1999";
    QTest::newRow("half a date") << int(FieldType::Date) << "12.03.    ";
    QTest::newRow("two-digit year") << int(FieldType::Date) << "1.3.99";
    QTest::newRow("letters for a number") << int(FieldType::Number) << "abc";
    QTest::newRow("fraction for a whole number") << int(FieldType::Integer) << "3,5";
    QTest::newRow("short out of range") << int(FieldType::Short) << "40000";
    QTest::newRow("text too long") << int(FieldType::Text) << "ABCDEFGHIJK";
}

void FieldValueTest::wrongInputIsRefused() {
    QFETCH(int, type);
    QFETCH(QString, typed);
    // An exception of any other type escapes and fails the test. The EngineError message must
    // start with the quoted field name.
    try {
        fieldvalue::parseText(field(FieldType(type), 10), typed);
        QFAIL("accepted");
    } catch (const EngineError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Feld „F“")), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(FieldValueTest)
#include "tst_fieldvalue.moc"
