/*
 * Runs a report into the page store and hands the pages on to the preview, the printer or a report
 * file. run() refuses a busy store, passes orientation and paper to the store, and lets a begin
 * callback start either a report with kept pages or a PDF streamed as it is made. It then
 * generates the bands through ReportRun and ends the report. After it has changed the paper, every
 * way out of run() sets the store's paper back to default. Preview and Print clear the pages after
 * use so the store is idle again.
 */
#include "reports/TPagora.h"

#include "reports/ReportRun.h"

#include <cmath>

namespace qv {

TPagora::TPagora(ReportForm& form) : m_form(form), m_store(&TPGPrinter::instance()) {
}

int TPagora::ColumnMarginInches() const {
    // Margins are held in inches, so 0.35 inch reads back as lround(3.5) = 4 tenths.
    return int(std::lround(m_columnMargin * 10));
}
void TPagora::setColumnMarginInches(int tenths) {
    m_columnMargin = tenths * 0.1;
}
int TPagora::ColumnMarginMM() const {
    // 0.5 inch gives 12.7 mm, which rounds to 13.
    return int(std::lround(m_columnMargin * 25.4));
}
void TPagora::setColumnMarginMM(int millimetres) {
    // 10 mm is kept as about 0.3937 inch and reads back as lround(10.0) = 10.
    m_columnMargin = millimetres / 25.4;
}
int TPagora::LeftMarginInches() const {
    return int(std::lround(m_leftMargin * 10));
}
void TPagora::setLeftMarginInches(int tenths) {
    m_leftMargin = tenths * 0.1;
}
int TPagora::LeftMarginMM() const {
    return int(std::lround(m_leftMargin * 25.4));
}
void TPagora::setLeftMarginMM(int millimetres) {
    m_leftMargin = millimetres / 25.4;
}

void TPagora::setPaperWidth(int tenthMM) {
    m_paperWidth = tenthMM;
    // A zero width keeps the earlier paper kind, but paperWidth() still reports 0 unless the paper
    // is custom.
    if (tenthMM != 0)
        m_paper = TPaperSize::pgpCustom;
}

void TPagora::setPaperLength(int tenthMM) {
    m_paperLength = tenthMM;
    if (tenthMM != 0)
        m_paper = TPaperSize::pgpCustom;
}

bool TPagora::makePages() {
    return run([](TPGPrinter& store) {
        store.BeginReport();
        return true;
    });
}

bool TPagora::exportPdf(const QString& fileName, QString* error) {
    return run(
        [&](TPGPrinter& store) { return store.BeginPdfReport(fileName, ReportTitle, error); });
}

bool TPagora::run(const std::function<bool(TPGPrinter&)>& begin) {
    TPGPrinter& store = *m_store;
    if (store.state() != TPGPrinter::State::Idle)
        return false;
    store.setOrientation(Orientation);
    // Default paper leaves the store's paper alone; for custom paper the width and length reach
    // the store before setPaperSize.
    if (m_paper != TPaperSize::pgpDefault) {
        if (m_paper == TPaperSize::pgpCustom) {
            store.setPaperWidth(m_paperWidth);
            store.setPaperLength(m_paperLength);
        }
        store.setPaperSize(m_paper);
    }
    // A begin that fails, such as a PDF file that cannot be made, returns before the title is set,
    // with only the paper set back.
    if (!begin(store)) {
        if (m_paper != TPaperSize::pgpDefault)
            store.setPaperSize(TPaperSize::pgpDefault);
        return false;
    }
    store.setTitle(ReportTitle);
    try {
        ReportRun run(*this, store);
        run.generate();
    } catch (...) {
        store.ClearPages();
        if (m_paper != TPaperSize::pgpDefault)
            store.setPaperSize(TPaperSize::pgpDefault);
        throw;
    }
    store.EndReport();
    if (m_paper != TPaperSize::pgpDefault)
        store.setPaperSize(TPaperSize::pgpDefault);
    // Cancellation is checked only after EndReport, so a cancelled run still ends and closes its
    // report before its pages are cleared.
    if (store.cancelled()) {
        // The end of the report was drawn, but a cancelled run shows nothing.
        store.ClearPages();
        return false;
    }
    return true;
}

void TPagora::Preview() {
    if (!makePages())
        return;
    m_store->ShowPreview();
    m_store->ClearPages();
}

void TPagora::Print() {
    TPGPrinter& store = *m_store;
    // Without the dialog the choice has no report file and the store's print range stays as it
    // was.
    TPGPrinter::PrintChoice choice{true, 0, 0, {}};
    if (DisplayPrintDialog) {
        choice = store.runPrintDialog();
        if (!choice.accepted)
            return;
        // The range is set before the pages are made, so PrintPages or SavePages uses it.
        store.setPrintRange(choice.firstPage, choice.lastPage);
    }
    if (!makePages())
        return;
    // A file chosen in the dialog receives the pages instead of the printer.
    if (!choice.reportFile.isEmpty())
        store.SavePages(choice.reportFile);
    else
        store.PrintPages();
    store.ClearPages();
}

} // namespace qv
