/*
 * The program's one shared printer store builds report pages and sends them out. Between
 * BeginReport, NewPage and EndReport, pages are either recorded as QPictures or, after
 * BeginPdfReport, drawn directly into a PDF. The state moves from Idle to MakingPages and then to
 * PagesReady for pictures, or back to Idle for a PDF. Ready pages can be printed through the
 * PrinterPort, saved to and loaded from a report file, exported to PDF, or previewed. Page metrics
 * are kept in units of 96 per inch and are recomputed from the port whenever orientation, paper or
 * port change.
 */
#include "reports/TPGPrinter.h"

#include "reports/ReportFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>
#include <cmath>

namespace qv {

namespace {

// The page of a store that knows no printer: 7.7867 x 11.2533 inches.
constexpr int fallbackWidth = 748;
constexpr int fallbackHeight = 1080;

// Converts device pixels to units of 96 per inch. For example, 4800 pixels at 600 dpi gives 768. A
// resolution of zero or less returns the pixels unchanged.
int toPageUnits(int pixels, int resolution) {
    return resolution > 0 ? int(std::lround(double(pixels) / resolution * 96.0)) : pixels;
}

QString tr(const char* text) {
    return QCoreApplication::translate("TPGPrinter", text);
}

// Window messages keep the progress window's cancel button alive.
void processWindowMessages() {
    QCoreApplication::processEvents();
}

} // namespace

// Maps each paper choice to the code the port receives. Any value not listed also gives 0, the
// same as the default paper.
int paperDeviceCode(TPaperSize paper) {
    switch (paper) {
    case TPaperSize::pgpDefault:
        return 0;
    case TPaperSize::pgpLetter:
        return 1;
    case TPaperSize::pgpLegal:
        return 5;
    case TPaperSize::pgpA3:
        return 8;
    case TPaperSize::pgpA4:
        return 9;
    case TPaperSize::pgpA5:
        return 11;
    case TPaperSize::pgpCustom:
        return 256;
    }
    return 0;
}

TPGPrinter::TPGPrinter() {
    // Metrics exist from the start, falling back to the fixed page while no port is set.
    computePageMetrics();
}

TPGPrinter::~TPGPrinter() {
    // Destroying the store during a PDF run discards the half-written file.
    if (m_pdf)
        closePdf(false);
    if (m_canvas)
        m_canvas->end();
}

TPGPrinter& TPGPrinter::instance() {
    // A function-local static, so every caller shares the same printer and its pages.
    static TPGPrinter store;
    return store;
}

QString TPGPrinter::versionText() {
    return QStringLiteral("Pagora Version 1.0d");
}

void TPGPrinter::setPrinterPort(PrinterPort* port) {
    m_port = port;
    // Printing is allowed again, but the metrics query that follows turns it off when the port's
    // query fails.
    m_printingPossible = true;
    computePageMetrics();
}

std::unique_ptr<ProgressPort> TPGPrinter::createProgress(int maximum, const QString& text) {
    // Returns null when there is no factory or progress is switched off. Every caller checks for
    // null before use.
    if (!m_progressFactory || !m_showProgress)
        return nullptr;
    auto progress = m_progressFactory(*this);
    if (progress) {
        progress->setMaximum(maximum);
        progress->showProgress();
        progress->setText(text);
    }
    return progress;
}

void TPGPrinter::applyFallbackMetrics(int offset) {
    const bool landscape = m_orientation == TPrinterOrientation::poLandscape;
    // In landscape the fallback sizes swap. The page is 5% larger than the printable area, so
    // portrait gives 785 by 1134.
    m_printableWidth = landscape ? fallbackHeight : fallbackWidth;
    m_printableHeight = landscape ? fallbackWidth : fallbackHeight;
    m_pageWidth = int(std::lround(m_printableWidth * 1.05));
    m_pageHeight = int(std::lround(m_printableHeight * 1.05));
    m_offsetLeft = m_offsetTop = offset;
}

void TPGPrinter::computePageMetrics() {
    PrinterPort::Geometry geometry;
    const auto answer =
        m_port ? m_port->queryGeometry(geometry) : PrinterPort::QueryResult::NoPrinter;
    if (answer == PrinterPort::QueryResult::NoPrinter) {
        // Without a printer the fallback page uses a small offset of 5. A failed query uses 20 and
        // also blocks printing.
        applyFallbackMetrics(5);
        return;
    }
    if (answer == PrinterPort::QueryResult::Failed) {
        applyFallbackMetrics(20);
        m_printingPossible = false;
        return;
    }
    const QSize res = geometry.resolution;
    m_printableWidth = toPageUnits(geometry.printablePixels.width(), res.width());
    m_printableHeight = toPageUnits(geometry.printablePixels.height(), res.height());
    if (geometry.hasPhysicalPage) {
        m_pageWidth = toPageUnits(geometry.physicalPixels.width(), res.width());
        m_pageHeight = toPageUnits(geometry.physicalPixels.height(), res.height());
        m_offsetLeft = toPageUnits(geometry.offsetPixels.x(), res.width());
        m_offsetTop = toPageUnits(geometry.offsetPixels.y(), res.height());
    } else {
        // A printer that does not tell: the printable area is the page.
        m_pageWidth = m_printableWidth;
        m_pageHeight = m_printableHeight;
        m_offsetLeft = m_offsetTop = 0;
    }
}

void TPGPrinter::setOrientation(TPrinterOrientation orientation) {
    m_orientation = orientation;
    if (m_port)
        m_port->setLandscape(orientation == TPrinterOrientation::poLandscape);
    computePageMetrics();
}

void TPGPrinter::setPaperSize(TPaperSize paper) {
    m_paper = paper;
    if (m_port)
        m_port->setPaper(paperDeviceCode(paper), m_paperWidth, m_paperLength);
    // Each paper change goes to the port first, so that the metrics read back reflect it.
    computePageMetrics();
}

void TPGPrinter::setPaperWidth(int tenthMM) {
    m_paperWidth = tenthMM;
    // Only a nonzero size switches to custom paper. Zero is stored and the current paper is left
    // as it is.
    if (tenthMM != 0)
        setPaperSize(TPaperSize::pgpCustom);
}

void TPGPrinter::setPaperLength(int tenthMM) {
    m_paperLength = tenthMM;
    if (tenthMM != 0)
        setPaperSize(TPaperSize::pgpCustom);
}

void TPGPrinter::setPrintRange(int first, int last) {
    m_firstPrintPage = std::max(0, first);
    m_lastPrintPage = std::max(0, last);
}

bool TPGPrinter::isInPrintRange(int page) const {
    // A last page of 0 means every page is in range. For example, with range 2 to 4, page 5 is
    // excluded.
    return m_lastPrintPage == 0 || (m_firstPrintPage <= page && page <= m_lastPrintPage);
}

void TPGPrinter::startPage() {
    m_making = std::make_unique<QPicture>();
    // Each page records into a fresh picture bounded by the printable area, in page units.
    m_making->setBoundingRect(QRect(0, 0, m_printableWidth, m_printableHeight));
    m_canvas = std::make_unique<QPainter>(m_making.get());
}

void TPGPrinter::closePage() {
    m_canvas->end();
    m_canvas.reset();
    // A recorded picture keeps the slack of its growing buffer; the stored
    // page holds only its bytes, which long reports feel.
    QPicture page;
    page.setData(m_making->data(), m_making->size());
    m_pages.append(page);
    m_making.reset();
}

void TPGPrinter::BeginReport() {
    // Held pages are discarded first. A run already in progress ignores the call.
    if (m_state == State::PagesReady)
        ClearPages();
    if (m_state != State::Idle)
        return;
    // The metrics are refreshed, so the new report uses the current port's page.
    computePageMetrics();
    startPage();
    m_state = State::MakingPages;
    m_pageCount = 1;
    m_currentPage = 1;
    m_title.clear();
}

bool TPGPrinter::BeginPdfReport(const QString& fileName, const QString& title, QString* error) {
    if (m_state == State::PagesReady)
        ClearPages();
    if (m_state != State::Idle)
        return false;
    computePageMetrics();
    // Nothing is stored on the printer until the writer and painter both succeed, so a failed
    // start leaves the state Idle.
    auto writer = std::make_unique<QPdfWriter>(fileName);
    if (!setPdfPageLayout(*writer, error))
        return false;
    writer->setTitle(title);
    writer->setCreator(versionText());
    // At the resolution pages are recorded at, fonts sized for the page
    // pictures come out the same here.
    writer->setResolution(QPicture().logicalDpiY());
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(writer.get())) {
        if (error)
            *error = tr("Die Datei %1 kann nicht angelegt werden.").arg(fileName);
        return false;
    }
    m_pdf = std::move(writer);
    m_canvas = std::move(canvas);
    m_pdfFile = fileName;
    startPdfPage();
    m_state = State::MakingPages;
    m_pageCount = 1;
    m_currentPage = 1;
    m_title = title;
    return true;
}

// Each page starts from a fresh painter state in page units, as a recorded
// page does.
void TPGPrinter::startPdfPage() {
    // The writer's resolution over 96 turns page units into PDF device units. The printer's
    // offsets are applied before the scale because they are kept in page units.
    const double scale = m_pdf->resolution() / 96.0;
    m_canvas->resetTransform();
    m_canvas->translate(m_offsetLeft * scale, m_offsetTop * scale);
    m_canvas->scale(scale, scale);
    m_canvas->setClipRect(QRect(0, 0, m_printableWidth, m_printableHeight));
    // This saved state is what NewPage and EndReport restore to, which drops any painter changes
    // the report made on the page.
    m_canvas->save();
}

void TPGPrinter::closePdf(bool keepFile) {
    m_canvas->end();
    m_canvas.reset();
    m_pdf.reset();
    // A file that is not kept is deleted. EndReport keeps it only when the run was not cancelled.
    if (!keepFile)
        QFile::remove(m_pdfFile);
    m_pdfFile.clear();
}

void TPGPrinter::NewPage() {
    if (m_state != State::MakingPages)
        return;
    if (m_pdf) {
        // PDF pages share one painter, so only the saved state is cycled. The page transform stays
        // in place.
        m_canvas->restore();
        m_pdf->newPage();
        m_canvas->save();
        ++m_pageCount;
        return;
    }
    closePage();
    // Metrics are read again for each new page, which picks up port changes made mid-report.
    computePageMetrics();
    startPage();
    ++m_pageCount;
}

void TPGPrinter::EndReport() {
    if (m_state != State::MakingPages)
        return;
    if (m_pdf) {
        m_canvas->restore();
        // A PDF run holds no pages afterwards, so the state returns to Idle rather than
        // PagesReady.
        closePdf(!m_cancelled);
        m_state = State::Idle;
        m_currentPage = 0;
        return;
    }
    closePage();
    m_state = State::PagesReady;
    m_currentPage = 1;
}

void TPGPrinter::ClearPages() {
    if (m_state == State::MakingPages && m_pdf) {
        // A PDF run in progress is dropped together with its file.
        closePdf(false);
    } else if (m_state == State::MakingPages) {
        // A run that failed or was cancelled half-way: drop what it made.
        m_canvas->end();
        m_canvas.reset();
        m_making.reset();
    } else if (m_state != State::PagesReady) {
        // In Idle there is nothing to clear, and the print range is kept as it was.
        return;
    }
    m_pages.clear();
    m_pageCount = 0;
    m_currentPage = 0;
    m_state = State::Idle;
    // Clearing also resets the print range to every page.
    m_firstPrintPage = m_lastPrintPage = 0;
}

void TPGPrinter::SetCurrentPage(int number) {
    // Page numbers start at 1. Out-of-range numbers and states other than PagesReady leave the
    // current page unchanged.
    if (m_state == State::PagesReady && number >= 1 && number <= m_pageCount)
        m_currentPage = number;
}

void TPGPrinter::drawPage(QPainter& painter, int number, const QRectF& target) const {
    const QPicture& picture = page(number);
    // Playing a picture scales it from its own resolution to the device's.
    const double ownX = painter.device()->logicalDpiX() / double(picture.logicalDpiX());
    const double ownY = painter.device()->logicalDpiY() / double(picture.logicalDpiY());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (m_printableWidth * ownX),
                  target.height() / (m_printableHeight * ownY));
    painter.setClipRect(QRectF(0, 0, m_printableWidth * ownX, m_printableHeight * ownY));
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void TPGPrinter::PrintPages() {
    if (!printingPossible())
        return;
    // Progress is set up before the state check and exists for the whole call.
    auto progress = createProgress(m_pageCount, tr("Drucke Bericht") + QLatin1Char(' ') + m_title);
    const int remembered = m_currentPage;
    if (m_state == State::PagesReady) {
        m_cancelled = false;
        // A job still running on the port is aborted before a new one starts.
        if (m_port->jobRunning())
            m_port->abortJob();
        if (m_port->beginJob(m_title)) {
            int lastPage = m_pageCount;
            // lastPage is the last page that gets a new sheet after it, limited to the pages held.
            if (m_lastPrintPage != 0)
                lastPage = std::min(m_lastPrintPage, m_pageCount);
            PrinterPort::Geometry geometry;
            m_port->queryGeometry(geometry);
            const QRectF area(QPointF(0, 0), QSizeF(geometry.printablePixels));
            // Every page is visited, even after a cancel or outside the range, so window messages
            // keep being processed until the loop ends.
            for (int p = 1; p <= m_pageCount; ++p) {
                processWindowMessages();
                if (!isInPrintRange(p) || m_cancelled)
                    continue;
                if (progress)
                    progress->setPosition(p);
                m_currentPage = p;
                drawPage(*m_port->painter(), p, area);
                if (p < lastPage)
                    m_port->newSheet();
            }
            if (m_cancelled) {
                m_port->abortJob();
                if (m_port->jobRunning())
                    m_port->endJob();
            } else {
                m_port->endJob();
            }
        }
    }
    // Printing moves the current page along for the pages drawn, and the page shown before is put
    // back afterwards.
    m_currentPage = remembered;
}

bool TPGPrinter::SavePages(const QString& fileName, QString* error) {
    if (m_state != State::PagesReady)
        return false;
    m_cancelled = false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error =
                tr("Die Datei %1 kann nicht angelegt werden: %2").arg(fileName, file.errorString());
        return false;
    }
    // The progress counts every page held, including those outside the range.
    auto progress = createProgress(m_pageCount, tr("Speichere Bericht"));
    int stored = 0;
    for (int p = 1; p <= m_pageCount; ++p)
        stored += isInPrintRange(p) ? 1 : 0;
    reportfile::Header header;
    header.printableHeight = m_printableHeight;
    header.printableWidth = m_printableWidth;
    header.pageCount = stored;
    header.saved = QDateTime::currentDateTime();
    header.portrait = m_orientation == TPrinterOrientation::poPortrait;
    // After the header, each stored page is its picture bytes followed by a 4-byte little-endian
    // file position where those bytes begin. The loop stops at the first short write.
    bool written = file.write(reportfile::encodeHeader(header)) == reportfile::headerSize;
    for (int p = 1; p <= m_pageCount && written; ++p) {
        processWindowMessages();
        if (m_cancelled)
            break;
        if (progress)
            progress->setPosition(p);
        if (!isInPrintRange(p))
            continue;
        const quint32 start = quint32(file.pos());
        const QPicture& picture = m_pages.at(p - 1);
        char offset[4];
        qToLittleEndian<quint32>(start, offset);
        written = file.write(picture.data(), picture.size()) == qint64(picture.size()) &&
                  file.write(offset, 4) == 4;
    }
    file.close();
    // Success needs every write to complete, the file to close without error, and no cancel. Any
    // other case deletes the file.
    if (written && file.error() == QFile::NoError && !m_cancelled)
        return true;
    if (error)
        *error = m_cancelled ? QString()
                             : tr("Die Datei %1 konnte nicht geschrieben werden: %2")
                                   .arg(fileName, file.errorString());
    file.remove();
    return false;
}

bool TPGPrinter::LoadPages(const QString& fileName, QString* error) {
    if (m_state == State::MakingPages)
        return false;
    m_cancelled = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                tr("Die Datei %1 kann nicht geöffnet werden: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    // The header value at byte 16 serves only as the progress maximum. Data shorter than 20 bytes
    // gives 0, and decode does the real checking.
    const int promised = data.size() >= 20 ? qFromLittleEndian<qint32>(data.constData() + 16) : 0;
    auto progress = createProgress(std::max(0, promised), tr("Lade Bericht"));
    QString message;
    // The callback runs for each page, and returning false stops decode.
    auto contents = reportfile::decode(data, &message, [&](int page) {
        processWindowMessages();
        if (progress)
            progress->setPosition(page);
        return !m_cancelled;
    });
    // A file that cannot be read (or a cancelled load) leaves the pages held
    // before as they were.
    if (!contents) {
        // When decode gives no message, the error text stays empty.
        if (error)
            *error =
                message.isEmpty()
                    ? message
                    : tr("Der Bericht %1 kann nicht geladen werden.\n%2").arg(fileName, message);
        return false;
    }
    // Old pages are cleared only once the new file has been read successfully.
    if (m_state == State::PagesReady)
        ClearPages();
    m_pages = std::move(contents->pages);
    m_pageCount = int(m_pages.size());
    m_printableWidth = contents->header.printableWidth;
    m_printableHeight = contents->header.printableHeight;
    // A loaded page is sized at 1.1 times its printable area. The offsets are left unchanged.
    m_pageWidth = int(std::lround(m_printableWidth * 1.1));
    m_pageHeight = int(std::lround(m_printableHeight * 1.1));
    m_orientation = contents->header.portrait ? TPrinterOrientation::poPortrait
                                              : TPrinterOrientation::poLandscape;
    m_state = State::PagesReady;
    m_currentPage = 1;
    return true;
}

void TPGPrinter::ShowPreview() {
    // A preview needs a handler and ready pages. Otherwise the call does nothing.
    if (m_previewHandler && m_state == State::PagesReady)
        m_previewHandler(*this);
}

bool TPGPrinter::setPdfPageLayout(QPdfWriter& writer, QString* error) const {
    // Page sizes are named portrait; a wide report turns the page.
    const bool wide = m_pageWidth > m_pageHeight;
    // Multiplying by 0.75 turns 96-per-inch units into points. For example, 785 by 1134 becomes
    // 588.75 by 850.5, and a wider page keeps this size with landscape orientation. FuzzyMatch may
    // snap it to a standard size.
    const QSizeF portraitSize(std::min(m_pageWidth, m_pageHeight) * 0.75,
                              std::max(m_pageWidth, m_pageHeight) * 0.75);
    if (writer.setPageLayout(
            QPageLayout(QPageSize(portraitSize, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                        wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF())))
        return true;
    if (error)
        *error = tr("Die Seitengröße des Berichts ist für PDF ungültig.");
    return false;
}

bool TPGPrinter::exportPdf(const QString& fileName, QString* error) {
    if (m_state != State::PagesReady || m_pageCount == 0)
        return false;
    m_cancelled = false;
    QPdfWriter writer(fileName);
    if (!setPdfPageLayout(writer, error))
        return false;
    writer.setTitle(m_title);
    writer.setCreator(versionText());
    // At 1200 dpi the scale is 12.5, so an offset of 5 page units becomes 62.5 device units.
    writer.setResolution(1200);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = tr("Die Datei %1 kann nicht angelegt werden.").arg(fileName);
        return false;
    }
    auto progress = createProgress(m_pageCount, tr("Speichere PDF"));
    const double scale = writer.resolution() / 96.0;
    const QRectF area(m_offsetLeft * scale, m_offsetTop * scale, m_printableWidth * scale,
                      m_printableHeight * scale);
    bool first = true;
    for (int p = 1; p <= m_pageCount; ++p) {
        processWindowMessages();
        if (m_cancelled)
            break;
        if (!isInPrintRange(p))
            continue;
        if (progress)
            progress->setPosition(p);
        // The writer already starts with one page, so a new page is added only before the second
        // page written.
        if (!first)
            writer.newPage();
        first = false;
        drawPage(painter, p, area);
    }
    // The painter must end before a cancelled file can be removed.
    painter.end();
    if (m_cancelled) {
        QFile::remove(fileName);
        if (error)
            error->clear();
        return false;
    }
    return true;
}

} // namespace qv
