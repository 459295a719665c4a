// Updating the calculator's rates from a file of euro reference rates.
#include "components/CurrencyTable.h"
#include "components/ReferenceRates.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

const QByteArray Names = "Euro\nDeutsche Mark\nUS-Dollar\nSchweizer Franken\nJapanischer Yen\n";
const QByteArray Rates = "1\n1,95583\n1,1\n0,95\n150\n";
const QByteArray ShortNames = "EUR\nDM\nUSD\nCHF\nJPY\n";

void writeCurrencies(const TempFolder& folder) {
    folder.writeFile(QStringLiteral("Namen.txt"), Names);
    folder.writeFile(QStringLiteral("Tab.txt"), Rates);
    folder.writeFile(QStringLiteral("Kurz.txt"), ShortNames);
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstReferenceRates : public QObject {
    Q_OBJECT

private slots:
    void ratesOfListedCurrenciesAreTaken();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
};

void TstReferenceRates::ratesOfListedCurrenciesAreTaken() {
    TempFolder folder;
    writeCurrencies(folder);
    // The CSV writes rates with a decimal point and ends each line with an empty field. BGN and
    // ISK have no line in the short-name file.
    folder.writeFile(QStringLiteral("eurofxref.csv"),
                     "Date, USD, JPY, BGN, CHF, ISK, \r\n"
                     "11 December 2026, 1.1642, 181.45, N/A, 0.9358, 147.6, \r\n");
    QString error;
    const std::optional<RatesUpdate> update = updateReferenceRates(
        folder.path(), folder.filePath(QStringLiteral("eurofxref.csv")), &error);
    QVERIFY2(update, qPrintable(error));
    QCOMPARE(update->date, QStringLiteral("11 December 2026"));
    QCOMPARE(update->updated, QStringList({"USD", "JPY", "CHF"}));
    QCOMPARE(update->notListed, QStringList({"BGN", "ISK"}));
    // Names, short names, order, the euro and the fixed mark rate stay.
    QCOMPARE(fileContent(folder.filePath(QStringLiteral("Tab.txt"))),
             QByteArray("1\n1,95583\n1,1642\n0,9358\n181,45\n"));
    QCOMPARE(fileContent(folder.filePath(QStringLiteral("Namen.txt"))), Names);
    QCOMPARE(fileContent(folder.filePath(QStringLiteral("Kurz.txt"))), ShortNames);
    const std::optional<CurrencyTable> table = CurrencyTable::read(folder.path(), &error);
    QVERIFY2(table, qPrintable(error));
    // Index 2 is the third line, the US dollar, read back as 1.1642.
    QCOMPARE(table->at(2).rate, 1.1642);
}

void TstReferenceRates::refusedFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << "kann nicht gelesen werden";
    QTest::newRow("no header") << QByteArray("USD, JPY\n1.1, 150\n") << "ist keine Kursdatei";
    QTest::newRow("header only") << QByteArray("Date, USD, JPY,\n") << "ist keine Kursdatei";
    QTest::newRow("columns differ")
        << QByteArray("Date, USD, JPY,\n11 December 2026, 1.1,\n") << "ist keine Kursdatei";
    // The comma in 0,93 splits it into two fields, so the row has one field more than its header.
    QTest::newRow("rate not a number")
        << QByteArray("Date, USD, CHF,\n11 December 2026, 1.1, 0,93,\n") << "ist keine Kursdatei";
    // A well-formed but negative rate gets its own message.
    QTest::newRow("negative rate")
        << QByteArray("Date, USD, CHF,\n11 December 2026, 1.1, -0.9,\n") << "keine positive Zahl";
    // None of the CSV's currencies appears in the short-name file.
    QTest::newRow("nothing listed")
        << QByteArray("Date, BGN, ISK,\n11 December 2026, 1.9, 147.6,\n") << "enthält keinen Kurs";
}

void TstReferenceRates::refusedFilesChangeNothing() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    TempFolder folder;
    writeCurrencies(folder);
    // The missing-file row writes nothing, so kurse.csv does not exist.
    if (!csv.isEmpty())
        folder.writeFile(QStringLiteral("kurse.csv"), csv);
    QString error;
    QVERIFY(
        !updateReferenceRates(folder.path(), folder.filePath(QStringLiteral("kurse.csv")), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // Whatever the refusal, Tab.txt still holds exactly the rates written at the start.
    QCOMPARE(fileContent(folder.filePath(QStringLiteral("Tab.txt"))), Rates);
}

QTEST_MAIN(TstReferenceRates)
#include "tst_referencerates.moc"
