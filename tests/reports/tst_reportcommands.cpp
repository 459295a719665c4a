// The printing commands of the main window, driven through its menu: a
// report into the preview, the vehicle list, and the set-up dialog.
#include "main/MainWindowFixture.h"
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "reports/TPGPrinter.h"
#include "reports/TQVPrintData.h"
#include "reports/widgets/PrintingWindows.h"
#include "reports/widgets/TQVPrintHelpDialog.h"
#include "store/Table.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace qv;

namespace {

// What the preview showed when it opened.
struct PreviewSeen {
    // Text of the preview's "StatusPanel" label, replaced by "<no preview>" when the driver did
    // not run to its end.
    QString status;
    int pages = 0;
    // Pages are joined with a form feed; the text stays empty when the PDF export fails, so checks
    // on it then fail instead of reading stale text.
    QString text; // of every page
};

// Triggers a menu entry and closes the preview it opens.
PreviewSeen previewOf(TStammForm& form, const char* entry) {
    // The driver is armed before the action is triggered, because the preview it waits for opens
    // during trigger() and must be inspected and closed with Escape before trigger() returns.
    PreviewSeen seen;
    test::ModalDriver driver;
    driver.waitFor(QStringLiteral("TPGStandardPreview"))
        .then([&](QWidget* preview) {
            seen.status = preview->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
            // Read while the preview is still open, from the one printer instance the preview
            // shows.
            seen.pages = TPGPrinter::instance().pageCount();
            // QTemporaryDir removes the folder and the exported PDF when this callback returns.
            QTemporaryDir scratch;
            const QString pdf = scratch.filePath(QStringLiteral("vorschau.pdf"));
            if (TPGPrinter::instance().exportPdf(pdf))
                seen.text = test::pdfPages(pdf).join(QLatin1Char('\f'));
        })
        .key(Qt::Key_Escape);
    form.findChild<QAction*>(QLatin1String(entry))->trigger();
    // If the preview never came up, or the chain stopped early, the status says so, and the
    // caller's comparisons show that message.
    if (!driver.finished())
        seen.status = QStringLiteral("<no preview>");
    return seen;
}

} // namespace

class TestReportCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void reportFromTheMenuOpensThePreviewWithAllPages();
    void vehicleListPrintsTheTableTheListShows();
    void setupDialogTakesRowsOnlyWhenAllAreNumbers();

private:
    // Set by init() before each test function; holds the scripted answers and records the prompts
    // and messages the program raised.
    test::ScriptedDialogService* m_dialogs = nullptr;
};

void TestReportCommands::initTestCase() {
    // Runs once for the whole test case, since every test uses the same shared printer instance.
    installPrintingWindows(TPGPrinter::instance());
}

void TestReportCommands::init() {
    m_dialogs = &test::ScriptedDialogService::install();
}

void TestReportCommands::reportFromTheMenuOpensThePreviewWithAllPages() {
    test::MainWindowFixture window;
    TStammForm& form = window.show();
    // Enough refuellings of the current vehicle for several landscape pages.
    const QString plate = form.vehicles()->asString(QStringLiteral("Kennzeichen"));
    // The count before the insert, so the comparison after refresh() counts only the 80 rows added
    // here.
    const int before = form.refuellings()->recordCount();
    {
        Table fuel(window.folder.path(), QStringLiteral("Tanken.db"));
        fuel.open();
        for (int i = 0; i < 80; ++i)
            test::appendRecord(fuel, {{QStringLiteral("Kennzeichen"), plate},
                                      {QStringLiteral("Km-Stand"), 90000 + i}});
    }
    form.refuellings()->refresh();
    QCOMPARE(form.refuellings()->recordCount(), before + 80);

    window.child<QTabWidget>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(5); // the report of the tab "Tanken"
    const PreviewSeen seen = previewOf(form, "Tankbericht1");
    // The status is the failure message, so a missing preview shows "<no preview>" instead of a
    // bare page count.
    QVERIFY2(seen.pages >= 3, qPrintable(seen.status));
    // The status must name the real total, e.g. "Seite 1 von 3" when the printer holds 3 pages.
    QCOMPARE(seen.status, QStringLiteral("Seite 1 von %1").arg(seen.pages));
    QCOMPARE(TPGPrinter::instance().state(), TPGPrinter::State::Idle);
    // The report walked the refuellings; the grid's data set stands on the last.
    QCOMPARE(form.refuellings()->recNo(), form.refuellings()->recordCount() - 1);
    // A report run from the menu must not ask the user anything.
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestReportCommands::vehicleListPrintsTheTableTheListShows() {
    // The backup folder holds other tables; the list shows the program folder's.
    test::MainWindowFixture window;
    test::TempFolder elsewhere;
    elsewhere.withTables();
    // The data path points at a second folder of tables before the window starts, so the list must
    // still come from the program folder.
    window.presetSettings({{QStringLiteral("Datenpfad"), elsewhere.path()}},
                          QStringLiteral("Pfade"));
    TStammForm& form = window.show();
    // Proves the preset took effect; without it the test would not tell the two folders apart.
    QVERIFY(QDir(form.settings().dataPath) == QDir(elsewhere.path()));
    const QString plate = form.vehicles()->asString(QStringLiteral("Kennzeichen"));
    const PreviewSeen seen = previewOf(form, "AktuelleFahrzeugliste1");
    QCOMPARE(seen.status, QStringLiteral("Seite 1 von 1"));
    QVERIFY2(seen.text.contains(plate), qPrintable(seen.text));
    QVERIFY(m_dialogs->prompts().isEmpty());
}

void TestReportCommands::setupDialogTakesRowsOnlyWhenAllAreNumbers() {
    test::MainWindowFixture window;
    // The two files are copied into the program folder before show(), so the window finds them
    // when it starts.
    QDir().mkpath(window.folder.filePath(QStringLiteral("language")));
    QFile::copy(QStringLiteral(QV_SOURCE_DATA_DIR "/language/print_D.rtf"),
                window.folder.filePath(QStringLiteral("language/print_D.rtf")));
    QFile::copy(QStringLiteral(QV_SOURCE_DATA_DIR "/wahl_D.txt"),
                window.folder.filePath(QStringLiteral("wahl_D.txt")));
    TStammForm& form = window.show();
    // The raw settings bytes, compared after "Cancel" to prove that neither the rejected "OK" nor
    // "Cancel" wrote anything.
    const QByteArray before = window.settingsFile();

    // A wrong width in row 3: the message, the dialog stays; then "Cancel".
    m_dialogs->answerButton(DialogService::Button::Ok);
    bool stillOpen = false;
    QString firstField;
    int choices = 0;
    bool helpShown = false, helpClosed = false;
    test::ModalDriver driver;
    // The steps run in order on the same dialog: fill in, "OK", check, help, check, "Cancel".
    driver.waitFor(QStringLiteral("TQVPrintDataDialog"))
        .then([&](QWidget* dialog) {
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("CBVerweis1"));
            firstField = box->currentText();
            choices = box->count();
            dialog->findChild<QLineEdit*>(QStringLiteral("EText1"))->setText(QStringLiteral("Kfz"));
            // A non-numeric width in row 3, while row 1's text is already changed; the check below
            // proves the changed row 1 is not stored either.
            dialog->findChild<QLineEdit*>(QStringLiteral("EWeite3"))
                ->setText(QStringLiteral("breit"));
        })
        .click(QStringLiteral("TBOK"))
        .then([&](QWidget* dialog) { stillOpen = dialog->isVisible(); })
        .click(QStringLiteral("TBHilfe"))
        .then([&](QWidget* dialog) {
            // The help window is looked up as a child of the set-up dialog.
            auto* help = dialog->findChild<TQVPrintHelpDialog*>();
            helpShown = help && help->isVisible() &&
                        help->RichEdit->toPlainText().contains(QStringLiteral("Weite"));
            // Through the window system, where a modal dialog blocks the others.
            QTest::mouseClick(help->TBBack, Qt::LeftButton);
            helpClosed = !help->isVisible();
        })
        .click(QStringLiteral("TBAbbruch"));
    form.findChild<QAction*>(QStringLiteral("Druckeinrichtung1"))->trigger();
    QVERIFY(driver.finished());
    QVERIFY(helpShown);
    QVERIFY(helpClosed);
    QCOMPARE(firstField, QStringLiteral("Kennzeichen")); // the first start's set-up
    QVERIFY(stillOpen);
    QVERIFY(choices >= 10); // the field choice list
    // Exactly one message, naming the rejected text; a second message would mean the dialog
    // checked again or checked another row.
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{QStringLiteral("'breit' ist kein gültiger Integerwert")});
    QCOMPARE(window.settingsFile(), before);
    // Row 1 still reads its stored heading, not "Kfz", so the rejected "OK" left the column list
    // alone.
    QCOMPARE(TQVPrintData::columns()[0].text, QStringLiteral("Kennzeichen"));

    // Corrected, "OK" stores every row.

    test::ModalDriver third;
    // Only the heading and a valid position for row 3 are entered; the width entered in the first
    // run is not in this dialog.
    third.waitFor(QStringLiteral("TQVPrintDataDialog"))
        .then([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("EText1"))->setText(QStringLiteral("Kfz"));
            dialog->findChild<QLineEdit*>(QStringLiteral("EPosition3"))
                ->setText(QStringLiteral("210"));
        })
        .click(QStringLiteral("TBOK"));
    form.findChild<QAction*>(QStringLiteral("Druckeinrichtung1"))->trigger();
    QVERIFY(third.finished());
    // Read as UTF-8 text; "Verweis1=Kennzeichen" shows that rows left untouched are written as
    // well.
    const QString stored = QString::fromUtf8(window.settingsFile());
    QVERIFY2(stored.contains(QStringLiteral("Text1=Kfz")), qPrintable(stored));
    QVERIFY(stored.contains(QStringLiteral("Position3=210")));
    QVERIFY(stored.contains(QStringLiteral("Verweis1=Kennzeichen")));
}

QTEST_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
