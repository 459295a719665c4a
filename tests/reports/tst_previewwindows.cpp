// The preview and progress windows, driven through their controls.
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "reports/ReportForm.h"
#include "reports/TPGPrinter.h"
#include "reports/widgets/PrintingWindows.h"
#include "reports/widgets/TPGProgressForm.h"
#include "reports/widgets/TPGStandardPreview.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace qv;

namespace {

// Fills the store with count pages, each carrying "Vorschauseite N" at 40,60 in Arial 12. Page 1
// is drawn without a NewPage call, so a count of 3 makes two NewPage calls. Progress is switched
// off first, so building the pages opens no progress window.
void makePages(TPGPrinter& store, int count) {
    store.setShowProgress(false);
    store.BeginReport();
    for (int p = 1; p <= count; ++p) {
        if (p > 1)
            store.NewPage();
        store.canvas()->setFont(QFont(QStringLiteral("Arial"), 12));
        store.canvas()->drawText(40, 60, QStringLiteral("Vorschauseite %1").arg(p));
    }
    store.EndReport();
}

// Finds a tool button by object name anywhere below the window, so the names used in these tests
// must match the object names the preview gives its buttons.
QToolButton* button(QWidget& window, const char* name) {
    return window.findChild<QToolButton*>(QString::fromLatin1(name));
}

// True as soon as any one of the four page-turning buttons is enabled. A one-page report must have
// all four off.
bool navigationEnabled(QWidget& window) {
    return button(window, "BtnFirst")->isEnabled() || button(window, "BtnPrior")->isEnabled() ||
           button(window, "BtnNext")->isEnabled() || button(window, "BtnLast")->isEnabled();
}

} // namespace

class TestPreviewWindows : public QObject {
    Q_OBJECT
private slots:
    void onePageReportDisablesNavigation();
    void navigationTurnsPagesAndRenewsTheStatus();
    void statusOfAThousandPagesFitsItsPanel();
    void fitPageFollowsTheWindowAndIsLimitedByTheHeight();
    void saveLoadAndPdfGoThroughTheDialogs();
    void loadedPagesPaint();
    void previewOfAReportOpensMaximisedAndClosesWithEscape();
    void progressWindowMovesInStepsAndCancels();
};

// A single page gives the fixed window title, the status "Seite 1 von 1" and no way to turn pages.
void TestPreviewWindows::onePageReportDisablesNavigation() {
    TPGPrinter store;
    makePages(store, 1);
    TPGStandardPreview preview(store);
    QCOMPARE(preview.windowTitle(), QStringLiteral("Pagora Version 1.0d"));
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 1 von 1"));
    QVERIFY(!navigationEnabled(preview));
    // No printer: printing is off, preview, save and load stay.
    QVERIFY(!button(preview, "BtnPrint")->isEnabled());
    // Saving still works without a printer, so the save button stays enabled.
    QVERIFY(button(preview, "BtnSave")->isEnabled());
}

void TestPreviewWindows::navigationTurnsPagesAndRenewsTheStatus() {
    TPGPrinter store;
    makePages(store, 3);
    TPGStandardPreview preview(store);
    preview.show();
    // On page 1 the backward buttons are off and the forward ones are on.
    QVERIFY(!button(preview, "BtnFirst")->isEnabled());
    QVERIFY(button(preview, "BtnNext")->isEnabled());
    // Clicking a button moves the store's current page as well as the status text.
    button(preview, "BtnNext")->click();
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 2 von 3"));
    QCOMPARE(store.currentPage(), 2);
    button(preview, "BtnLast")->click();
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 3 von 3"));
    // On the last page both forward buttons turn off.
    QVERIFY(!button(preview, "BtnNext")->isEnabled());
    QVERIFY(!button(preview, "BtnLast")->isEnabled());
    QTest::keyClick(preview.preview(), Qt::Key_PageUp); // also from the page view
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 2 von 3"));
    button(preview, "BtnFirst")->click();
    QCOMPARE(store.currentPage(), 1);
    preview.preview()->setPageNumber(7); // beyond the last page: ignored
    // The store keeps page 1 rather than jumping to the last page.
    QCOMPARE(store.currentPage(), 1);
}

void TestPreviewWindows::statusOfAThousandPagesFitsItsPanel() {
    TPGPrinter store;
    makePages(store, 1000);
    TPGStandardPreview preview(store);
    preview.show();
    // The test waits until the window is exposed, so the layout has its final geometry before the
    // label is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    button(preview, "BtnLast")->click();
    auto* status = preview.findChild<QLabel*>(QStringLiteral("StatusPanel"));
    QCOMPARE(status->text(), QStringLiteral("Seite 1000 von 1000"));
    // The pixel width of the longest status text must not exceed the label's inner width. The
    // message gives both values.
    QVERIFY2(status->fontMetrics().horizontalAdvance(status->text()) <=
                 status->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px of text in %2 px")
                            .arg(status->fontMetrics().horizontalAdvance(status->text()))
                            .arg(status->contentsRect().width())));
    // Nothing on the tool bar covers its neighbour.
    QList<QWidget*> bar = preview.findChild<QWidget*>(QStringLiteral("ToolBarPanel"))
                              ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The buttons are sorted by x so that each one is compared with its left neighbour on screen,
    // whatever order findChildren returns them in.
    std::sort(bar.begin(), bar.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // geometry().right() is x + width - 1, so a strict less-than allows touching but not overlap.
    // A widget at x 0 with width 24 has right 23, so its neighbour may start at 24.
    for (int i = 1; i < bar.size(); ++i)
        QVERIFY2(bar[i - 1]->geometry().right() < bar[i]->x(),
                 qPrintable(bar[i - 1]->objectName() + QStringLiteral(" covers ") +
                            bar[i]->objectName()));
}

void TestPreviewWindows::fitPageFollowsTheWindowAndIsLimitedByTheHeight() {
    TPGPrinter store;
    makePages(store, 1);
    TPGStandardPreview preview(store);
    // A wide, low window makes the height the limiting side when fitting the page.
    preview.resize(1400, 400);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    TPGPreview* view = preview.preview();
    QCOMPARE(view->zoomMode(), TPGPreview::ZoomMode::FitPage);
    // The expected fit zoom is the percentage at which the page fits the viewport in each
    // direction, times 98, and the smaller of the two is used. For example, a 300 px high viewport
    // and a page 1000 units high give 29.4, rounded to 29.
    const auto fitZoom = [&] {
        const QSize area = view->viewport()->size();
        return std::min(qRound(area.width() / double(store.pageWidth()) * 98),
                        qRound(area.height() / double(store.pageHeight()) * 98));
    };
    const int wideZoom = view->zoom();
    QCOMPARE(wideZoom, fitZoom());
    // Because the height limits the fit, the zoom stays below what the width alone would allow.
    QVERIFY(wideZoom < qRound(view->viewport()->width() / double(store.pageWidth()) * 98));
    // The picture is as wide as the page scaled by the zoom, plus 4 px. A page 800 units wide at
    // zoom 50 gives 404 px.
    QCOMPARE(view->picture()->width(), qRound(store.pageWidth() * wideZoom / 100.0) + 4);
    preview.resize(1400, 800);
    // QTRY_COMPARE retries while the resize is handled through events, until the zoom has been
    // worked out again for the taller viewport.
    QTRY_COMPARE(view->zoom(), fitZoom());
    QVERIFY(view->zoom() > wideZoom);
    // The 100 % button leaves fit mode and sets a fixed zoom.
    button(preview, "Btn100")->click();
    QCOMPARE(view->zoom(), 100);
    button(preview, "BtnPageWidth")->click();
    // Page-width mode uses only the width term of the fit formula.
    QCOMPARE(view->zoom(), qRound(view->viewport()->width() / double(store.pageWidth()) * 98));
    // The page picture paints the page.
    const QImage shot = view->picture()->grab().toImage();
    QVERIFY(!shot.isNull());
    // Counts dark pixels (gray below 100) in the top-left quarter of the picture, where the text
    // at 40,60 lands. More than 20 means text was painted, not just a blank page.
    int dark = 0;
    for (int y = 0; y < shot.height() / 4; ++y)
        for (int x = 0; x < shot.width() / 2; ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY(dark > 20);
}

void TestPreviewWindows::saveLoadAndPdfGoThroughTheDialogs() {
    test::TempFolder folder;
    TPGPrinter store;
    makePages(store, 3);
    TPGStandardPreview preview(store);
    // The scripted service replaces the file and message dialogs. Queued answers are given to the
    // prompts in order, and every prompt is recorded.
    auto& dialogs = test::ScriptedDialogService::install();
    const QString file = folder.filePath(QStringLiteral("vorschau.PGR"));
    dialogs.answerFile(file);
    button(preview, "BtnSave")->click();
    QVERIFY(QFile::exists(file));
    // Prompt 0 is the save dialog, which offers only page files with the PGR suffix.
    QCOMPARE(dialogs.prompts().at(0).filter, QStringLiteral("Pagora-Dateien (*.PGR)"));
    QCOMPARE(dialogs.prompts().at(0).defaultSuffix, QStringLiteral("PGR"));

    // A damaged file is refused with a message; the pages stay.
    const QString damaged = folder.filePath(QStringLiteral("kaputt.PGR"));
    // 100 bytes of 'x' is not a page file, so loading it must fail.
    QVERIFY(folder.writeFile(QStringLiteral("kaputt.PGR"), QByteArray(100, 'x')));
    // Moving to the last page first shows that the failed load leaves the current page where it
    // was.
    button(preview, "BtnLast")->click();
    // Two answers are queued: the file name for the open dialog and Ok for the error message that
    // follows.
    dialogs.answerFile(damaged).answerButton(DialogService::Button::Ok);
    button(preview, "BtnLoad")->click();
    QCOMPARE(dialogs.prompts().last().icon, DialogService::Icon::Error);
    QVERIFY(dialogs.prompts().last().text.contains(QStringLiteral("kaputt.PGR")));
    QCOMPARE(store.pageCount(), 3);
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 3 von 3"));

    dialogs.answerFile(file);
    button(preview, "BtnLoad")->click();
    // A successful load starts again on page 1.
    QCOMPARE(preview.statusText(), QStringLiteral("Seite 1 von 3"));

    const QString pdf = folder.filePath(QStringLiteral("vorschau.pdf"));
    dialogs.answerFile(pdf);
    // PDF export is a push button, not a tool button, so the generic button helper is not used
    // here.
    preview.findChild<QPushButton*>(QStringLiteral("BtnPdf"))->click();
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(test::words(pages[2]), QStringLiteral("Vorschauseite 3"));
    // Every queued answer must have been used, so no dialog was skipped.
    QVERIFY(dialogs.expectAllAnswersUsed());
}

// Uses the same dark-pixel count as the fit test: the top-left quarter of the grabbed picture,
// gray below 100.
int darkPixels(QWidget& picture) {
    const QImage shot = picture.grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height() / 4; ++y)
        for (int x = 0; x < shot.width() / 2; ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

void TestPreviewWindows::loadedPagesPaint() {
    test::TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("seiten.PGR"));
    {
        TPGPrinter made;
        makePages(made, 2);
        QVERIFY(made.SavePages(file));
    }
    TPGPrinter store;
    installPrintingWindows(store); // the program's printer: its offsets place the page
    // Progress is switched off after the printing windows are installed, so loading opens no
    // progress window.
    store.setShowProgress(false);
    QVERIFY(store.LoadPages(file));
    TPGStandardPreview preview(store);
    preview.resize(800, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // Dark pixels in the top-left quarter show that the loaded pages are actually drawn.
    QVERIFY(darkPixels(*preview.preview()->picture()) > 20);
}

void TestPreviewWindows::previewOfAReportOpensMaximisedAndClosesWithEscape() {
    TPGPrinter store;
    installPrintingWindows(store);
    ReportForm form;
    form.report().setStore(store);
    form.report().ReportTitle = QStringLiteral("Liste");
    TPGBand* band = form.addBand(TBandType::rbDetail, 20);
    form.add<TPGLabel>(band, 10, 2, 100, 17)->Caption = QStringLiteral("Eine Zeile");
    bool maximised = false;
    QString status;
    // Preview() blocks while the preview runs modally, so the driver acts from inside that loop.
    // It waits for the window by name, runs the check, then presses Escape.
    test::ModalDriver driver;
    driver.waitFor(QStringLiteral("TPGStandardPreview"))
        .then([&](QWidget* dialog) {
            // The state and status are read inside the callback because the window no longer
            // exists once Preview() returns.
            maximised = dialog->windowState() & Qt::WindowMaximized;
            status = dialog->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
        })
        .key(Qt::Key_Escape);
    form.report().Preview();
    QVERIFY(driver.finished());
    QVERIFY(maximised);
    QCOMPARE(status, QStringLiteral("Seite 1 von 1"));
    // Closing the preview leaves the store idle, with no report in progress.
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    QVERIFY(test::expectNoTopLevelWindowsLeft());
}

void TestPreviewWindows::progressWindowMovesInStepsAndCancels() {
    TPGPrinter store;
    TPGProgressForm progress(store);
    QCOMPARE(progress.size(), QSize(400, 140));
    progress.setMaximum(100); // step 5
    progress.showProgress();
    // The shown position only moves by at least one step of 5. Going from 0 to 4 stays at 0, going
    // from 0 to 7 shows 7, and going from 7 to 9 stays at 7.
    progress.setPosition(4);
    QCOMPARE(progress.shownPosition(), 0);
    progress.setPosition(7);
    QCOMPARE(progress.shownPosition(), 7);
    progress.setPosition(9);
    QCOMPARE(progress.shownPosition(), 7);
    progress.setText(QStringLiteral("Drucke Bericht Liste"));
    auto* cancel = progress.findChild<QPushButton*>(QStringLiteral("BtnAbbrechen"));
    // The cancel button is the default button, so Return also cancels.
    QVERIFY(cancel->isDefault());
    QVERIFY(!store.cancelled());
    // Clicking cancel sets the store's cancelled flag.
    cancel->click();
    QVERIFY(store.cancelled());
    // The flag is reset so that the Escape key is tested on its own.
    store.setCancelled(false);
    QTest::keyClick(&progress, Qt::Key_Escape);
    QVERIFY(store.cancelled());
    // Escape cancels the store but does not close the window.
    QVERIFY(progress.isVisible());
    progress.close();
}

QTEST_MAIN(TestPreviewWindows)
#include "tst_previewwindows.moc"
