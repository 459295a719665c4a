// The information window: its four tabs in both languages, filled from the
// files of its folder.
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVInformation.h"
#include "components/widgets/TQVInformationDialog.h"

#include "support/TestSupport.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// What the dialog showed, collected while it was open, since the dialog is gone once Execute
// returns.
struct Seen {
    QStringList tabs;
    QStringList texts;
    QString close;
    QString title;
    QColor captionEnd;
};

// Opens the information window and reads the tab titles, the plain text of the four text browsers,
// the close button's text, the window title and the caption end colour, then closes it with
// TBEnde.
Seen runInformation(TQVInformation& information) {
    Seen seen;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVInformationDialog"))
        .then([&](QWidget* dialog) {
            auto* pages = child<QTabWidget>(dialog, QStringLiteral("PageControl1"));
            for (int i = 0; i < pages->count(); ++i)
                seen.tabs.append(pages->tabText(i));
            // The order matches the tabs: news, address, credits, versions.
            for (const char* name : {"REInformation", "REAdresse", "RECredits", "REPatches"})
                seen.texts.append(
                    child<QTextBrowser>(dialog, QString::fromLatin1(name))->toPlainText());
            seen.close = child<QPushButton>(dialog, QStringLiteral("TBEnde"))->text();
            seen.title = dialog->windowTitle();
            seen.captionEnd = dialog->findChild<GradientCaption*>()->endColor();
            // The results are discarded; each page is only looked up by its object name.
            for (const char* tab : {"TSInformation", "TSAdresse", "TSCredits", "TSPatches"})
                child<QWidget>(dialog, QString::fromLatin1(tab));
        })
        .click(QStringLiteral("TBEnde"));
    information.Execute();
    // Execute's result is not checked; a driver with steps left over means the window stayed open.
    if (!driver.finished())
        reportFailure(QStringLiteral("the information window did not close"));
    return seen;
}

} // namespace

class TstTQVInformation : public QObject {
    Q_OBJECT

private slots:
    void tabsAndFilesFollowTheLetter_data();
    void tabsAndFilesFollowTheLetter();
    void installedTextsAreReadable();
};

void TstTQVInformation::tabsAndFilesFollowTheLetter_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("texts");
    // Both rows use the same folder of files, so each language meets different missing files.
    QTest::newRow("D") << "D"
                       << QStringList{"Letzte Meldung", "Adresse + Rechtliches", "Mitarbeiter",
                                      "Versionen"}
                       << "Beenden"
                       << QStringList{"Neu: Rechner", "Quorvik, Impressum", "", "Version 1.00"};
    QTest::newRow("E") << "E" << QStringList{"Last News", "Adress", "Credits", "Updates"} << "Close"
                       << QStringList{"News", "", "Thanks", ""};
}

void TstTQVInformation::tabsAndFilesFollowTheLetter() {
    QFETCH(QString, letter);
    QFETCH(QStringList, tabs);
    QFETCH(QString, close);
    QFETCH(QStringList, texts);
    TempFolder folder;
    // Missing files (Credits_D, Adress_E, Patch_E) leave their tabs empty;
    // a damaged file shows what is readable.
    folder.writeFile(QStringLiteral("Information/Information_D.rtf"),
                     "{\\rtf1\\ansi Neu: \\b Rechner\\b0}");
    // Adress_D lacks its closing brace, yet its text still shows; the \b in Information_D only
    // sets bold and leaves "Neu: Rechner" as plain text.
    folder.writeFile(QStringLiteral("Information/Adress_D.rtf"),
                     "{\\rtf1\\ansi Quorvik, Impressum");
    folder.writeFile(QStringLiteral("Information/Patch_D.rtf"), "{\\rtf1 Version 1.00}");
    folder.writeFile(QStringLiteral("Information/Information_E.rtf"), "{\\rtf1 News}");
    folder.writeFile(QStringLiteral("Information/Credits_E.rtf"), "{\\rtf1 Thanks}");

    TQVInformation information;
    information.setLanguageCodeLetter(letter);
    information.setCaptionEndColor(QColor(128, 0, 128));
    // The dialog reads its files from this folder.
    information.setPath(folder.filePath(QStringLiteral("Information")));
    const Seen seen = runInformation(information);
    QCOMPARE(seen.tabs, tabs);
    QCOMPARE(seen.close, close);
    QCOMPARE(seen.texts, texts);
    QCOMPARE(seen.title, QStringLiteral("TQV-Information"));
    QCOMPARE(seen.captionEnd, QColor(128, 0, 128));
}

void TstTQVInformation::installedTextsAreReadable() {
    TQVInformation information;
    information.setLanguageCodeLetter(QStringLiteral("D"));
    information.setPath(QStringLiteral(QV_SOURCE_DATA_DIR "/Information"));
    const Seen seen = runInformation(information);
    QCOMPARE(seen.texts.size(), 4);
    // More than 100 characters and no backslash: each RTF file was converted, not shown as source.
    for (const QString& text : seen.texts)
        QVERIFY2(text.size() > 100 && !text.contains(u'\\'), qPrintable(text));
    // Index 1 is the address tab.
    QVERIFY(seen.texts[1].contains(QStringLiteral("Quorvik")));
}

QTEST_MAIN(TstTQVInformation)
#include "tst_tqvinformation.moc"
