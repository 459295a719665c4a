#pragma once

#include "reports/PrinterPort.h"

#include <QList>
#include <QPicture>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPdfWriter;

namespace qv {

enum class TPaperSize { pgpDefault, pgpLetter, pgpLegal, pgpA3, pgpA4, pgpA5, pgpCustom };
enum class TPrinterOrientation { poPortrait, poLandscape };

// The device code sent to the printer for a paper size.
int paperDeviceCode(TPaperSize paper);

// The page store: keeps the pages a report draws (each a QPicture in page
// units of 1/96 inch), prints them, shows them in the preview, saves and
// loads them as report files and exports them to PDF. One instance lives as
// long as the program (`instance()`); tests make their own.
class TPGPrinter {
public:
    enum class State { Idle, MakingPages, PagesReady };

    TPGPrinter();
    ~TPGPrinter();
    TPGPrinter(const TPGPrinter&) = delete;
    TPGPrinter& operator=(const TPGPrinter&) = delete;

    static TPGPrinter& instance();
    static QString versionText(); // caption of the preview and progress windows

    // What the program plugs in: the system printer, the progress window,
    // the preview window. Without them the store works headless.
    void setPrinterPort(PrinterPort* port); // not owned
    PrinterPort* printerPort() const { return m_port; }
    using ProgressFactory = std::function<std::unique_ptr<ProgressPort>(TPGPrinter&)>;
    void setProgressFactory(ProgressFactory factory) { m_progressFactory = std::move(factory); }
    std::unique_ptr<ProgressPort> createProgress(int maximum, const QString& text);
    using PreviewHandler = std::function<void(TPGPrinter&)>;
    void setPreviewHandler(PreviewHandler handler) { m_previewHandler = std::move(handler); }
    // The printer dialog: page range, and a report file to print into.
    struct PrintChoice {
        bool accepted = false;
        int firstPage = 0, lastPage = 0;
        QString reportFile; // not empty: save the pages to this file instead of printing
    };
    using PrintDialogHandler = std::function<PrintChoice(TPGPrinter&)>;
    void setPrintDialogHandler(PrintDialogHandler handler) {
        m_printDialogHandler = std::move(handler);
    }
    PrintChoice runPrintDialog() {
        return m_printDialogHandler ? m_printDialogHandler(*this) : PrintChoice{true, 0, 0, {}};
    }

    State state() const { return m_state; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    const QPicture& page(int number) const {
        return m_pages.at(number - 1);
    }                                                   // 1-based, finished pages
    QPainter* canvas() const { return m_canvas.get(); } // the page being made

    void BeginReport();
    // Starts a report whose pages go straight into a PDF as they are made,
    // for a run that only exports: nothing is recorded or kept. NewPage
    // starts the file's next page; EndReport closes the file and leaves the
    // store idle with pageCount() telling the pages written; ClearPages
    // during the run (failed or cancelled) deletes the file. False with
    // `error` set, in German, when the file cannot be made.
    bool BeginPdfReport(const QString& fileName, const QString& title, QString* error = nullptr);
    bool makingPdf() const { return m_pdf != nullptr; }
    void NewPage();
    void EndReport();
    void ClearPages();
    void SetCurrentPage(int number);

    // Page metrics in page units.
    int printableWidth() const { return m_printableWidth; }
    int printableHeight() const { return m_printableHeight; }
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    int offsetLeft() const { return m_offsetLeft; }
    int offsetTop() const { return m_offsetTop; }
    void computePageMetrics();

    TPrinterOrientation orientation() const { return m_orientation; }
    void setOrientation(TPrinterOrientation orientation);
    TPaperSize paperSize() const { return m_paper; }
    void setPaperSize(TPaperSize paper);
    void setPaperWidth(int tenthMM);
    void setPaperLength(int tenthMM);

    int firstPrintPage() const { return m_firstPrintPage; }
    int lastPrintPage() const { return m_lastPrintPage; }
    void setPrintRange(int first, int last);
    bool isInPrintRange(int page) const;

    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    bool showProgress() const { return m_showProgress; }
    void setShowProgress(bool show) { m_showProgress = show; }
    bool printingPossible() const { return m_printingPossible && m_port; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Prints the pages within the print range on the printer port.
    void PrintPages();
    // Writes the pages within the print range as a report file. False with
    // `error` set when the file cannot be written; a cancelled save deletes
    // the file and returns false with an empty error.
    bool SavePages(const QString& fileName, QString* error = nullptr);
    // Reads a report file into the idle store. A file that does not hold
    // what its header promises is refused before any page is taken: the store
    // stays idle and `error` says why, in German.
    bool LoadPages(const QString& fileName, QString* error = nullptr);
    void ShowPreview();
    // Writes every page (or those within the print range) to a PDF whose
    // pages have the report's size and orientation; texts stay text.
    bool exportPdf(const QString& fileName, QString* error = nullptr);

    // Draws page `number` stretched into `target` (device coordinates).
    void drawPage(QPainter& painter, int number, const QRectF& target) const;

private:
    void startPage();
    void closePage();
    void applyFallbackMetrics(int offset);
    bool setPdfPageLayout(QPdfWriter& writer, QString* error) const;
    void startPdfPage();
    void closePdf(bool keepFile);

    State m_state = State::Idle;
    QList<QPicture> m_pages;
    std::unique_ptr<QPicture> m_making;
    std::unique_ptr<QPainter> m_canvas;
    std::unique_ptr<QPdfWriter> m_pdf; // the file a streamed report goes into
    QString m_pdfFile;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_printableWidth = 0, m_printableHeight = 0;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_offsetLeft = 0, m_offsetTop = 0;
    TPrinterOrientation m_orientation = TPrinterOrientation::poPortrait;
    TPaperSize m_paper = TPaperSize::pgpDefault;
    int m_paperWidth = 0, m_paperLength = 0;
    int m_firstPrintPage = 0, m_lastPrintPage = 0;
    bool m_cancelled = false;
    bool m_showProgress = true;
    bool m_printingPossible = true;
    QString m_title;
    PrinterPort* m_port = nullptr;
    ProgressFactory m_progressFactory;
    PreviewHandler m_previewHandler;
    PrintDialogHandler m_printDialogHandler;
};

} // namespace qv
