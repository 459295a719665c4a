// The main window's calculator, tip of the day and information window, with
// the installation files of the program.
#include "main/MainWindowFixture.h"

#include "components/widgets/TQVCalculator.h"
#include "components/widgets/TQVInformation.h"
#include "components/widgets/TQVTipOfTheDay.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// The installation files beside the program: currency files, tips, texts.
void copyInstallationFiles(const QString& target) {
    // Copies every file below QV_SOURCE_DATA_DIR into target, keeping the relative paths and
    // creating subfolders first; QFile::copy does not overwrite, so files already present stay as
    // they are, and failed copies go unchecked.
    const QDir source(QStringLiteral(QV_SOURCE_DATA_DIR));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString destination = QDir(target).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(destination).absolutePath());
        QFile::copy(file, destination);
    }
}

void allowStartupTip() {
    // Sets Show for the tip of the day under the program key before the window starts, so the
    // start-up tip is offered.
    SettingsStore store;
    store.open();
    store.writeBool(QStringLiteral("TipOfTheDay"), QStringLiteral("Show"), true);
    store.close();
}

} // namespace

class TstStammFormUtilities : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void componentsAreSetUpAsDesigned();
    void startUpShowsTheFirstTipAfterTheReminders();
    void euroButtonAndMenuOpenTheCalculator();
    void otherInHelpOpensTheInformationWindow();
};

void TstStammFormUtilities::init() {
    // Installed before each test, so dialogs raised by the form are answered by script.
    ScriptedDialogService::install();
}

void TstStammFormUtilities::cleanup() {
    // Each test must close every window it opened.
    expectNoTopLevelWindowsLeft();
}

void TstStammFormUtilities::componentsAreSetUpAsDesigned() {
    MainWindowFixture w;
    TStammForm& form = w.create();
    // All three components share the language letter and the caption colours, and their own
    // settings point into the program folder of the fixture.
    for (TQVComponent* component : std::initializer_list<TQVComponent*>{
             &form.calculator(), &form.tipOfTheDay(), &form.information()}) {
        QVERIFY(component);
        QCOMPARE(component->ownLanguageCodeLetter(), QStringLiteral("D"));
        QCOMPARE(component->captionBeginColor(), QColor(Qt::black));
        QCOMPARE(component->captionEndColor(), QColor(128, 0, 128));
    }
    QCOMPARE(form.calculator().currency(), QStringLiteral("Euro"));
    QCOMPARE(form.calculator().path(), w.folder.path());
    QCOMPARE(form.tipOfTheDay().registryKey(), SettingsStore::ProgramKey);
    QCOMPARE(form.tipOfTheDay().pathToTips(), w.folder.filePath(QStringLiteral("language")));
    QCOMPARE(form.information().path(), w.folder.filePath(QStringLiteral("Information")));
}

void TstStammFormUtilities::startUpShowsTheFirstTipAfterTheReminders() {
    MainWindowFixture w;
    copyInstallationFiles(w.folder.path());
    allowStartupTip();
    QString tip;
    bool ticked = false;
    ModalDriver driver;
    // The driver is armed before show() because the tip dialog opens modally during start-up; it
    // records the tip text and the box state, then clears the box and closes the dialog.
    driver.waitFor(QStringLiteral("TQVTipOfTheDayDialog"))
        .then([&](QWidget* dialog) {
            tip = child<QTextEdit>(dialog, QStringLiteral("RichEdit"))->toPlainText();
            ticked = child<QCheckBox>(dialog, QStringLiteral("CheckShowTips"))->isChecked();
        })
        .check(QStringLiteral("CheckShowTips"), false)
        .click(QStringLiteral("ButtonClose"));
    TStammForm& form = w.show();
    QVERIFY(driver.finished());
    QVERIFY2(tip.startsWith(QStringLiteral("Fahrzeug nach Kennzeichen suchen")), qPrintable(tip));
    QVERIFY(ticked);
    QVERIFY(!form.tipOfTheDay().showTips());
    // The first tip was shown and its number kept, and showTips is now off because the box was
    // cleared.
    QCOMPARE(form.tipOfTheDay().lastShowedTip(), 1);
    QVERIFY(w.closeAnswering(DialogService::Button::Ok));

    // The box was cleared: the next start shows no tip.
    MainWindowFixture again;
    copyInstallationFiles(again.folder.path());
    // A tip dialog that opened anyway is closed, so that the test ends.
    bool tipShown = false;
    // A timer polls every 100 ms and closes any modal window, so show() cannot block if a tip
    // opens; tipShown records that one did.
    QTimer guard;
    guard.callOnTimeout([&] {
        if (QApplication::activeModalWidget()) {
            tipShown = true;
            ModalDriver::closeAllModalWindows();
        }
    });
    guard.start(100);
    again.show();
    guard.stop();
    QVERIFY(!tipShown);
    QVERIFY(again.closeAnswering(DialogService::Button::Ok));
}

void TstStammFormUtilities::euroButtonAndMenuOpenTheCalculator() {
    MainWindowFixture w;
    copyInstallationFiles(w.folder.path());
    TStammForm& form = w.show();
    QString result;
    // Run 0 opens the calculator from the tool button and run 1 from the menu action, with a fresh
    // driver armed for each opening.
    for (int run = 0; run < 2; ++run) {
        ModalDriver driver;
        // Presses the 2 key and the output button, reads the display, then confirms with OK.
        driver.waitFor(QStringLiteral("TQVCalculatorDialog"))
            .click(QStringLiteral("SB2"))
            .click(QStringLiteral("SBausgabe"))
            .then([&](QWidget* dialog) {
                result = child<QLineEdit>(dialog, QStringLiteral("display"))->text();
            })
            .click(QStringLiteral("BOK"));
        if (run == 0)
            QVERIFY(click(&form, QStringLiteral("TBEuro")));
        else
            form.findChild<QAction*>(QStringLiteral("Whrungstaschenrechner1"))->trigger();
        QVERIFY(driver.finished());
        QCOMPARE(result, QStringLiteral("2"));
        // outcome holds the value the dialog returned, 2.0 for both ways of opening.
        QCOMPARE(form.calculator().outcome(), 2.0);
    }
    QVERIFY(w.closeAnswering(DialogService::Button::Ok));
}

void TstStammFormUtilities::otherInHelpOpensTheInformationWindow() {
    MainWindowFixture w;
    copyInstallationFiles(w.folder.path());
    TStammForm& form = w.show();
    QString address;
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TQVInformationDialog"))
        .then([&](QWidget* dialog) {
            address = child<QTextBrowser>(dialog, QStringLiteral("REAdresse"))->toPlainText();
        })
        .click(QStringLiteral("TBEnde"));
    // The action "Sonstiges2" opens the information window modally; the driver reads its address
    // text and closes it with TBEnde.
    form.findChild<QAction*>(QStringLiteral("Sonstiges2"))->trigger();
    QVERIFY(driver.finished());
    // The address text must contain the expected name.
    QVERIFY2(address.contains(QStringLiteral("Quorvik")), qPrintable(address));
    QVERIFY(w.closeAnswering(DialogService::Button::Ok));
}

// QTEST_MAIN creates a QApplication because the form and its dialogs are widgets.
QTEST_MAIN(TstStammFormUtilities)
#include "tst_stammformutilities.moc"
