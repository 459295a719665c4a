// The currency calculator TQVCalculator, driven through its real dialog by
// keyboard and buttons, with currency files of the test's own.
#include "components/CurrencyTable.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVCalculator.h"
#include "components/widgets/TQVCalculatorDialog.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Currency 0 is the base, "Zweite" is worth two base units per unit... the
// other way round: one base unit buys two of it.
void writeCurrencies(const TempFolder& folder) {
    folder.writeFile(QStringLiteral("Namen.txt"), "Euro\nZweite\nDeutsche Mark\nNull\n");
    folder.writeFile(QStringLiteral("Tab.txt"), "1\n2\n1,95583\n0\n");
    folder.writeFile(QStringLiteral("Kurz.txt"), "EUR\nZW\nDM\nNUL\n");
}

// Chooses a currency in a list the way a user types it in.
void chooseCurrency(QWidget* dialog, const char* list, const QString& name) {
    // Types the name into the list's edit field and presses Return, so the dialog matches the text
    // against names and short names or refuses it, as typedCurrencySelectsOrIsRefused shows.
    replaceText(dialog, QString::fromLatin1(list), name);
    auto* box = child<QComboBox>(dialog, QString::fromLatin1(list));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

// Plays `keys` on the dialog as a user types them: digits, ',', '+', '-',
// '*', '/' as they are; '=' as Return, 'E' as Delete ("CE"), 'X' as Esc ("C").
void typeKeys(QWidget* dialog, const QString& keys) {
    // Focus starts on the OK button so the first key does not land in a field left focused by an
    // earlier step.
    auto* ok = child<QPushButton>(dialog, QStringLiteral("BOK"));
    ok->setFocus();
    for (const QChar key : keys) {
        // The target is read again for each key, since a key may move the focus.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        // 'E' and 'X' become Delete and Escape rather than being typed, because letters typed into
        // the display go in as text (displayTakesFifteenTypedCharacters reads "1e3").
        if (key == u'=')
            QTest::keyClick(target, Qt::Key_Return);
        else if (key == u'E')
            QTest::keyClick(target, Qt::Key_Delete);
        else if (key == u'X')
            QTest::keyClick(target, Qt::Key_Escape);
        else
            QTest::keyClick(target, key.toLatin1());
    }
}

QString displayOf(QWidget* dialog) {
    return child<QLineEdit>(dialog, QStringLiteral("display"))->text();
}

} // namespace

// Each test writes its own currency files into a TempFolder and points TQVCalculator at them with
// setPath. It then runs Execute while a ModalDriver works the modal dialog, and reads results back
// through outcome() and currency() and messages through the scripted dialog service.
class TstTQVCalculator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keySequences_data();
    void keySequences();
    void buttonsWorkLikeKeys();
    void displayTakesFifteenTypedCharacters();
    void cancelKeepsCurrencyAndOutcome();
    void typedCurrencySelectsOrIsRefused();
    void missingCurrencyFileIsReported();
    void installedCurrenciesConvertMarkToEuro();
    void propertiesAndIdentity();

private:
    // Set by init before every test; the message texts it records are what the tests compare as
    // error lists.
    ScriptedDialogService* m_dialogs = nullptr;
};

void TstTQVCalculator::initTestCase() {
    // The program works in the German locale: "," is the decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstTQVCalculator::init() {
    // Installed before each test, so each test compares only the messages it caused itself.
    m_dialogs = &ScriptedDialogService::install();
    m_dialogs->setFailOnUnscripted(false); // error boxes are answered with OK and recorded
}

// Each row names the input and output currency and the keys to play. It then gives the display
// text just before OK, the outcome and currency Execute leaves, and the message texts in order.
void TstTQVCalculator::keySequences_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<double>("outcome");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QStringList>("errors");

    const QString euro = QStringLiteral("Euro");
    const QString second = QStringLiteral("Zweite");
    // An empty list, for rows that must raise no message box.
    const QStringList none;
    // The worked conversions keep their results.
    QTest::newRow("10 in second * 1 = in base") << second << euro << "10*1="
                                                << "5" << 5.0 << "EUR" << none;
    // A conversion divides by the input rate and multiplies by the output rate: in the row above
    // 10 Zweite / 2 * 1 = 5 Euro, here 10 Euro / 1 * 2 = 20 Zweite, and '+0' leaves the amount as
    // it is.
    QTest::newRow("10 in base + 0 = in second") << euro << second << "10+0="
                                                << "20" << 20.0 << "ZW" << none;
    // "=" alone converts the amount shown.
    QTest::newRow("= converts the amount") << euro << second << "100="
                                           << "200" << 200.0 << "ZW" << none;
    // 7 Zweite / 2 = 3,5 Euro, shown with a decimal comma under the German locale.
    QTest::newRow("= from second to base") << second << euro << "7="
                                           << "3,5" << 3.5 << "EUR" << none;
    // Chains from left to right.
    QTest::newRow("4*3*2") << euro << euro << "4*3*2="
                           << "24" << 24.0 << "EUR" << none;
    // Each operator works on the running result: (10+5)-3 = 12.
    QTest::newRow("a+b-c") << euro << euro << "10+5-3="
                           << "12" << 12.0 << "EUR" << none;
    QTest::newRow("a-b+c") << euro << euro << "10-5+3="
                           << "8" << 8.0 << "EUR" << none;
    QTest::newRow("a-b-c") << euro << euro << "10-5-3="
                           << "2" << 2.0 << "EUR" << none;
    // No precedence: 2+3 is worked out first, then *4, giving 20, not 14.
    QTest::newRow("2+3*4") << euro << euro << "2+3*4="
                           << "20" << 20.0 << "EUR" << none;
    // 9/4 = 2,25, a fraction shown with the decimal comma.
    QTest::newRow("9/4") << euro << euro << "9/4="
                         << "2,25" << 2.25 << "EUR" << none;
    // Factors and divisors are plain numbers, amounts are converted once.
    QTest::newRow("amount in second * 3") << second << second << "10*3="
                                          << "30" << 30.0 << "ZW" << none;
    // In the row above, the 3 is a plain factor, so 10 Zweite * 3 stays 30 Zweite. Here 10+6 = 16
    // Zweite, converted once: 16 / 2 = 8 Euro.
    QTest::newRow("amounts in second added") << second << euro << "10+6="
                                             << "8" << 8.0 << "EUR" << none;
    // Typed commas are decimal separators: 1,5 + 1,25 = 2,75.
    QTest::newRow("decimal comma") << euro << euro << "1,5+1,25="
                                   << "2,75" << 2.75 << "EUR" << none;
    // Going on with a result: it is an amount of the output currency.
    QTest::newRow("result times 2") << euro << second << "10=*2="
                                    << "40" << 40.0 << "ZW" << none;
    // In the row above, '=' turns 10 Euro into 20 Zweite and *2 then gives 40 Zweite, because a
    // result counts as an amount of the output currency. A second '=' here therefore converts
    // nothing and 20 stays.
    QTest::newRow("= twice keeps the result") << euro << second << "10=="
                                              << "20" << 20.0 << "ZW" << none;
    // A digit right after '=' drops the result 5 and starts a new entry, so 7+1 = 8.
    QTest::newRow("digit after = starts anew") << euro << euro << "5=7+1="
                                               << "8" << 8.0 << "EUR" << none;
    // C and CE.
    QTest::newRow("C starts a new calculation") << euro << euro << "4*3X2+2="
                                                << "4" << 4.0 << "EUR" << none;
    // In the row above, X (C) drops 4*3 entirely, leaving 2+2 = 4; here E (CE) drops only the 99,
    // so 10+5 = 15.
    QTest::newRow("CE drops the entry only") << euro << euro << "10+99E5="
                                             << "15" << 15.0 << "EUR" << none;
    // Errors keep the dialog open; the last good result stays the outcome.
    QTest::newRow("= right after +")
        << euro << euro << "5+="
        << "" << 0.0 << "EURO" << QStringList{"'' ist kein gültiger Gleitkommawert"};
    // The error rows expect outcome 0 and currency "EURO": with no good result, the currency is
    // the text the currency field had on opening, as cancelKeepsCurrencyAndOutcome shows too. In
    // the row above, '=' right after '+' finds an empty entry; here a lone comma fails as a number
    // once '+' is pressed.
    QTest::newRow("comma alone") << euro << euro << ",+"
                                 << "," << 0.0 << "EURO"
                                 << QStringList{"',' ist kein gültiger Gleitkommawert"};
    // Division by zero is reported, and the display keeps the 0 that was typed.
    QTest::newRow("divide by zero")
        << euro << euro << "5/0="
        << "0" << 0.0 << "EURO" << QStringList{"Gleitkommadivision durch Null"};
    // 0/0 raises its own message text, distinct from division by zero.
    QTest::newRow("zero by zero") << euro << euro << "0/0="
                                  << "0" << 0.0 << "EURO"
                                  << QStringList{"Fehler bei Gleitkomma-Operation"};
    // The input rate 0 makes the conversion divide by zero, and the display keeps 5. Choosing
    // "Null" as input has already put its short name NUL into the currency field, which therefore
    // becomes the currency.
    QTest::newRow("rate 0 of the input")
        << "Null" << euro << "5="
        << "5" << 0.0 << "NUL" << QStringList{"Gleitkommadivision durch Null"};
    // After the error the pending 5/ survives: E drops the 0, 2 is typed, and '=' gives 5/2 = 2,5,
    // now a good result in EUR.
    QTest::newRow("error then going on")
        << euro << euro << "5/0=E2="
        << "2,5" << 2.5 << "EUR" << QStringList{"Gleitkommadivision durch Null"};
}

void TstTQVCalculator::keySequences() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(double, outcome);
    QFETCH(QString, currency);
    QFETCH(QStringList, errors);

    // A fresh folder and calculator for each row keep the rows independent.
    TempFolder folder;
    writeCurrencies(folder);
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    QString shown;
    ModalDriver driver;
    // The steps run on the dialog once it shows: currencies first, then keys, then the display is
    // read while the dialog still exists, before OK closes it.
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .then([&](QWidget* dialog) {
            // The dialog opens with Euro in both lists, so only other currencies have to be
            // chosen.
            if (input != QLatin1String("Euro"))
                chooseCurrency(dialog, "CBgeldein", input);
            if (output != QLatin1String("Euro"))
                chooseCurrency(dialog, "CBgeldaus", output);
            typeKeys(dialog, keys);
            shown = displayOf(dialog);
        })
        .click(QStringLiteral("BOK"));
    // OK closes the dialog, so Execute returns true; driver.finished() checks that every queued
    // step ran.
    QVERIFY(calculator.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(shown, display);
    QCOMPARE(calculator.outcome(), outcome);
    QCOMPARE(calculator.currency(), currency);
    // Messages are compared in full and in order; an empty list means no message box appeared.
    QCOMPARE(m_dialogs->messageTexts(), errors);
}

void TstTQVCalculator::buttonsWorkLikeKeys() {
    TempFolder folder;
    writeCurrencies(folder);
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    QString shown;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"));
    // The same sequence as typed keys: 12,5 * 4 - 98, CE, 0 + 6738 / 2, where SBausgabe is the '='
    // button and SBCE drops the 98.
    for (const char* key :
         {"SB1", "SB2", "SBkomma", "SB5", "SBmal", "SB4", "SBminus", "SB9", "SB8", "SBCE", "SB0",
          "SBplus", "SB6", "SB7", "SB3", "SB8", "SBdiv", "SB2", "SBausgabe"})
        driver.click(QString::fromLatin1(key));
    driver.then([&](QWidget* dialog) { shown = displayOf(dialog); }).click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QVERIFY(driver.finished());
    // ((12,5 * 4) - 0 + 6738) / 2
    QCOMPARE(shown, QStringLiteral("3394"));
    QCOMPARE(calculator.outcome(), 3394.0);

    // A second Execute on the same calculator: SBLoeschen (C) after 7+ throws away the 7 and the
    // pending plus, so 3 alone is the result.
    ModalDriver clearing;
    clearing.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .click(QStringLiteral("SB7"))
        .click(QStringLiteral("SBplus"))
        .click(QStringLiteral("SBLoeschen"))
        .click(QStringLiteral("SB3"))
        .click(QStringLiteral("SBausgabe"))
        .then([&](QWidget* dialog) { shown = displayOf(dialog); })
        .click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QCOMPARE(shown, QStringLiteral("3"));
    // Neither run raised a message.
    QVERIFY(m_dialogs->messageTexts().isEmpty());
}

void TstTQVCalculator::displayTakesFifteenTypedCharacters() {
    TempFolder folder;
    writeCurrencies(folder);
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    QStringList shown;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .then([&](QWidget* dialog) {
            auto* display = child<QLineEdit>(dialog, QStringLiteral("display"));
            display->setFocus();
            // 17 digits are typed and 15 kept; the last two are dropped.
            QTest::keyClicks(display, "12345678901234567");
            shown.append(display->text());
            // Delete (CE) empties the display before the next entry.
            QTest::keyClick(display, Qt::Key_Delete);
            // Letters go into the display itself, in lower case.
            QTest::keyClicks(display, "1E3");
            shown.append(display->text());
            // Return evaluates the typed 1e3 as 1000.
            QTest::keyClick(display, Qt::Key_Return);
            shown.append(display->text());
            // A result longer than 15 characters is shown whole.
            QTest::keyClicks(display, "2/3=");
            shown.append(display->text());
        })
        .click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QCOMPARE(shown, QStringList({"123456789012345", "1e3", "1000", "0,666666666666667"}));
}

void TstTQVCalculator::cancelKeepsCurrencyAndOutcome() {
    TempFolder folder;
    writeCurrencies(folder);
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    // A known outcome, so it can be seen that closing the window leaves it untouched.
    calculator.setOutcome(7);
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .then([](QWidget* dialog) {
            chooseCurrency(dialog, "CBgeldaus", QStringLiteral("Zweite"));
            typeKeys(dialog, QStringLiteral("3="));
        })
        .close();
    // Closing the window cancels: Execute returns false, and neither the result 3 Euro = 6 Zweite
    // nor the chosen output currency is taken over.
    QVERIFY(!calculator.Execute());
    QVERIFY(driver.finished());
    QCOMPARE(calculator.outcome(), 7.0);
    QCOMPARE(calculator.currency(), QStringLiteral("Euro"));

    // A dialog that is closed with OK without "=" gives 0 and the opening
    // currency as the currency field shows it.
    ModalDriver plain;
    plain.waitFor(QStringLiteral("TQVCalculatorDialog")).click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QCOMPARE(calculator.outcome(), 0.0);
    QCOMPARE(calculator.currency(), QStringLiteral("EURO"));
}

void TstTQVCalculator::typedCurrencySelectsOrIsRefused() {
    TempFolder folder;
    writeCurrencies(folder);
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    QString field;
    QString listText;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .then([&](QWidget* dialog) {
            // A short name names a currency as well as its name.
            chooseCurrency(dialog, "CBgeldein", QStringLiteral("zw"));
            // Read right after choosing: the input currency's short name goes into the currency
            // field.
            field = child<QLineEdit>(dialog, QStringLiteral("waehrung"))->text();
            chooseCurrency(dialog, "CBgeldaus", QStringLiteral("Dollar"));
            // Read after the refusal message, which the scripted service answered with OK.
            listText = child<QComboBox>(dialog, QStringLiteral("CBgeldaus"))->currentText();
            // 8 Zweite / 2 = 4 Euro, which shows that the lowercase "zw" did select Zweite.
            typeKeys(dialog, QStringLiteral("8="));
        })
        .click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QCOMPARE(field, QStringLiteral("ZW"));
    // The refused text gave way to the last valid choice: the opening currency.
    QCOMPARE(listText, QStringLiteral("Euro"));
    // Only one message, so accepting "zw" raised none.
    QCOMPARE(m_dialogs->messageTexts().size(), 1);
    QVERIFY(m_dialogs->messageTexts().first().startsWith(
        QStringLiteral("\"Dollar\" ist keine Währung der Liste.")));
    QCOMPARE(calculator.outcome(), 4.0);
}

void TstTQVCalculator::missingCurrencyFileIsReported() {
    TempFolder folder;
    writeCurrencies(folder);
    // Without Kurz.txt, Execute reports the file by name and returns false.
    QFile::remove(folder.filePath(QStringLiteral("Kurz.txt")));
    TQVCalculator calculator;
    calculator.setPath(folder.path());
    QVERIFY(!calculator.Execute());
    QCOMPARE(m_dialogs->messageTexts().size(), 1);
    QVERIFY(m_dialogs->messageTexts().first().contains(QStringLiteral("Kurz.txt")));

    // Files of different lengths are refused as well: line i must mean currency i.
    folder.writeFile(QStringLiteral("Kurz.txt"), "EUR\nZW\n");
    QString error;
    // read is called directly here: two short names against four names and rates must fail with an
    // error text.
    QVERIFY(!CurrencyTable::read(folder.path(), &error));
    QVERIFY(error.contains(QStringLiteral("nicht gleich viele Zeilen")));
}

void TstTQVCalculator::installedCurrenciesConvertMarkToEuro() {
    QString error;
    const std::optional<CurrencyTable> installed =
        CurrencyTable::read(QStringLiteral(QV_SOURCE_DATA_DIR), &error);
    // QVERIFY2 prints the reader's error text if the installed files fail to load.
    QVERIFY2(installed, qPrintable(error));
    QCOMPARE(installed->at(0).name, QStringLiteral("Euro"));
    QCOMPARE(installed->at(0).rate, 1.0);
    // find takes a short name. Index 0 is the base, so the mark must lie above 0.
    const qsizetype mark = installed->find(QStringLiteral("DM"));
    QVERIFY(mark > 0);
    QCOMPARE(installed->at(mark).rate, 1.95583);
    // Each listed short name must be present and must not be the base.
    for (const char* code : {"USD", "GBP", "CHF", "DKK", "PLN", "CZK", "SEK", "NOK", "JPY"})
        QVERIFY2(installed->find(QString::fromLatin1(code)) > 0, code);

    TQVCalculator calculator;
    calculator.setPath(QStringLiteral(QV_SOURCE_DATA_DIR));
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
        .then([](QWidget* dialog) {
            chooseCurrency(dialog, "CBgeldein", QStringLiteral("Deutsche Mark"));
            // 195583 marks / 1,95583 = 100000 euros.
            typeKeys(dialog, QStringLiteral("195583="));
        })
        .click(QStringLiteral("BOK"));
    QVERIFY(calculator.Execute());
    QCOMPARE(calculator.outcome(), 100000.0);
    // The currency is the short name of the output currency.
    QCOMPARE(calculator.currency(), QStringLiteral("EUR"));
}

void TstTQVCalculator::propertiesAndIdentity() {
    TQVCalculator calculator;
    QCOMPARE(calculator.version(), QStringLiteral("1.04"));
    QCOMPARE(calculator.releaseDate(), QStringLiteral("18.05.1999"));
    QCOMPARE(calculator.ownLanguageCodeLetter(), QStringLiteral("D"));
    // Read through the property names; the default currency is the long name Euro, unlike the
    // short names Execute sets.
    QCOMPARE(calculator.property("Currency").toString(), QStringLiteral("Euro"));
    QCOMPARE(calculator.property("Outcome").toDouble(), 0.0);
    // The files are looked up beside the program, not in the current folder.
    QCOMPARE(calculator.path(), QCoreApplication::applicationDirPath());
}

QTEST_MAIN(TstTQVCalculator)
#include "tst_tqvcalculator.moc"
