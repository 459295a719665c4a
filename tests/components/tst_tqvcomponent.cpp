/*
 * Tests TQVComponent's fixed identity data, its language letter and how a linked TQVLanguage
 * overrides it, and its caption colours, ending with a GradientCaption painted from those colours.
 * Properties are set both through the C++ setters and by name through QObject::setProperty. The
 * language link is checked when it is reset to null and when the TQVLanguage is deleted.
 */
#include "components/TQVComponent.h"
#include "components/TQVLanguage.h"
#include "components/widgets/GradientCaption.h"

#include "support/TestSupport.h"

#include <QDialog>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;

class TstTQVComponent : public QObject {
    Q_OBJECT

private slots:
    void identityAndDefaults();
    void languageLetterIsStoredAsDOrE_data();
    void languageLetterIsStoredAsDOrE();
    void linkedLanguageWins();
    void linkDropsWithTheLanguageComponent();
    void captionPaintsGradientFromComponentColours();
};

void TstTQVComponent::identityAndDefaults() {
    // identity::TQVSearch selects the fixed version, author, class name and date checked below. A
    // fresh component has English texts, a black-to-blue caption and no linked language.
    TQVComponent search(identity::TQVSearch);
    QCOMPARE(search.version(), QStringLiteral("1.04"));
    QCOMPARE(search.author(), QStringLiteral("Quorvik"));
    QCOMPARE(search.componentClassName(), QStringLiteral("TQVSearch"));
    QCOMPARE(search.releaseDate(), QStringLiteral("22.05.1999"));
    QCOMPARE(search.ownLanguageCodeLetter(), QStringLiteral("E"));
    QCOMPARE(search.effectiveLanguageLetter(), QStringLiteral("E"));
    QVERIFY(!search.usesGermanTexts());
    QCOMPARE(search.captionBeginColor(), QColor(Qt::black));
    QCOMPARE(search.captionEndColor(), QColor(Qt::blue));
    QVERIFY(search.language() == nullptr);

    // The published properties, as a form designer or script would set them.
    QVERIFY(search.setProperty("About", QStringLiteral("frei")));
    QCOMPARE(search.about(), QStringLiteral("frei"));
    QVERIFY(search.setProperty("CaptionEndColor", QColor(0x80, 0x00, 0x80)));
    QCOMPARE(search.captionEndColor(), QColor(0x80, 0x00, 0x80));
}

// Only a single D or d becomes "D"; any other text, including lowercase e, empty text, a leading
// blank or a longer word, is stored as "E".
void TstTQVComponent::languageLetterIsStoredAsDOrE_data() {
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QString>("stored");
    QTest::newRow("D") << "D"
                       << "D";
    QTest::newRow("d") << "d"
                       << "D";
    QTest::newRow("E") << "E"
                       << "E";
    QTest::newRow("e") << "e"
                       << "E";
    QTest::newRow("x") << "x"
                       << "E";
    QTest::newRow("empty") << ""
                           << "E";
    QTest::newRow("DE") << "DE"
                        << "E";
    QTest::newRow("blank before d") << " d"
                                    << "E";
    QTest::newRow("Deutsch") << "Deutsch"
                             << "E";
}

void TstTQVComponent::languageLetterIsStoredAsDOrE() {
    QFETCH(QString, assigned);
    QFETCH(QString, stored);
    TQVComponent component(identity::TQVPath);
    // Starts from "D", so a stored "E" proves that the assignment changed the letter.
    component.setLanguageCodeLetter(QStringLiteral("D"));
    component.setLanguageCodeLetter(assigned);
    QCOMPARE(component.ownLanguageCodeLetter(), stored);
    QCOMPARE(component.effectiveLanguageLetter(), stored);
    QCOMPARE(component.usesGermanTexts(), stored == QLatin1String("D"));

    TQVComponent viaProperty(identity::TQVPath);
    // The same rule holds when the letter is assigned through the published property.
    QVERIFY(viaProperty.setProperty("LanguageCodeLetter", assigned));
    QCOMPARE(viaProperty.property("LanguageCodeLetter").toString(), stored);
}

void TstTQVComponent::linkedLanguageWins() {
    TQVLanguage language;
    TQVComponent query(identity::TQVQuery);
    query.setLanguageCodeLetter(QStringLiteral("D"));
    query.setLanguage(&language);

    language.setLanguageCodeLetter(QStringLiteral("d")); // read unchanged: not "D"
    // The linked letter wins over the own "D" and is what the LanguageCodeLetter property reads
    // back, while ownLanguageCodeLetter keeps the own letter.
    QCOMPARE(query.effectiveLanguageLetter(), QStringLiteral("d"));
    QCOMPARE(query.property("LanguageCodeLetter").toString(), QStringLiteral("d"));
    QVERIFY(!query.usesGermanTexts());
    QCOMPARE(query.ownLanguageCodeLetter(), QStringLiteral("D"));

    language.setLanguageCodeLetter(QStringLiteral("D"));
    QVERIFY(query.usesGermanTexts());
    query.setLanguageCodeLetter(QStringLiteral("E")); // the linked letter still wins
    QVERIFY(query.usesGermanTexts());

    // Unlinking falls back to the own letter, which is now "E".
    query.setLanguage(nullptr);
    QCOMPARE(query.effectiveLanguageLetter(), QStringLiteral("E"));
}

void TstTQVComponent::linkDropsWithTheLanguageComponent() {
    TQVComponent calculator(identity::TQVCalculator);
    calculator.setLanguageCodeLetter(QStringLiteral("D"));
    auto* language = new TQVLanguage;
    language->setLanguageCodeLetter(QStringLiteral("E"));
    calculator.setLanguage(language);
    QVERIFY(!calculator.usesGermanTexts());
    // Deleting the TQVLanguage clears the link without a call to setLanguage(nullptr), and the own
    // "D" applies again.
    delete language;
    QVERIFY(calculator.language() == nullptr);
    QVERIFY(calculator.usesGermanTexts());
}

void TstTQVComponent::captionPaintsGradientFromComponentColours() {
    TQVComponent component(identity::TQVModal);
    component.setCaptionBeginColor(QColor(255, 0, 0));
    component.setCaptionEndColor(QColor(0, 0, 255));

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("TQV-Modal"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new GradientCaption(&dialog);
    layout->addWidget(caption);
    // setColorsFrom takes both caption colours from the component.
    caption->setColorsFrom(component);
    QCOMPARE(caption->objectName(), QStringLiteral("GradientCaption"));
    // Without a text of its own, the caption shows its dialog's window title.
    QCOMPARE(caption->shownText(), QStringLiteral("TQV-Modal"));
    caption->setText(QStringLiteral("Eigener Titel"));
    QCOMPARE(caption->shownText(), QStringLiteral("Eigener Titel"));

    caption->resize(200, 20);
    const QImage image = caption->grab().toImage();
    // Pixels one in from the left and right ends, in the second row from the bottom: red at the
    // start of the gradient, blue at its end, each within 15 levels.
    const QColor left = image.pixelColor(1, image.height() - 2);
    const QColor right = image.pixelColor(image.width() - 2, image.height() - 2);
    QVERIFY2(left.red() > 240 && left.blue() < 15, qPrintable(left.name()));
    QVERIFY2(right.blue() > 240 && right.red() < 15, qPrintable(right.name()));

    // White bold text lies somewhere on the bar.
    bool white = false;
    // Stops at the first pure white pixel; it only checks that the text shows, not where.
    for (int x = 0; x < image.width() && !white; ++x) {
        for (int y = 0; y < image.height() && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    }
    QVERIFY(white);
}

QTEST_MAIN(TstTQVComponent)
#include "tst_tqvcomponent.moc"
