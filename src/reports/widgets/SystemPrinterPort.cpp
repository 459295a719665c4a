/*
 * Adapts one high-resolution QPrinter and a QPainter to the page store's printer port.
 * queryGeometry reports the printable and full page in device pixels from the printer's page
 * layout; setPaper maps the store's paper codes to Qt page sizes. beginJob, newSheet and endJob or
 * abortJob bracket a job, and jobRunning is the painter's active state.
 */
#include "reports/widgets/SystemPrinterPort.h"

#include <QPrinterInfo>

namespace qv {

namespace {

// Codes not listed, and 256 without positive sizes, give an invalid QPageSize, which setPaper
// ignores. Example: 256 with 2100 and 2970 tenths of a millimetre gives 210 × 297 mm.
QPageSize pageSizeForCode(int code, int widthTenthMM, int lengthTenthMM) {
    switch (code) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A4);
    case 11:
        return QPageSize(QPageSize::A5);
    case 256:
        if (widthTenthMM > 0 && lengthTenthMM > 0)
            return QPageSize(QSizeF(widthTenthMM / 10.0, lengthTenthMM / 10.0),
                             QPageSize::Millimeter);
        return {};
    default:
        return {};
    }
}

} // namespace

SystemPrinterPort::SystemPrinterPort() : m_printer(QPrinter::HighResolution) {
    // The printer's own paper is kept so paper code 0 can put it back.
    m_printerOwnPaper = m_printer.pageLayout().pageSize();
}

PrinterPort::QueryResult SystemPrinterPort::queryGeometry(Geometry& geometry) {
    // Writing a PDF needs no installed printer; only real printing answers NoPrinter.
    const bool toFile = m_printer.outputFormat() == QPrinter::PdfFormat;
    if (!toFile && QPrinterInfo::availablePrinters().isEmpty())
        return QueryResult::NoPrinter;
    if (!m_printer.isValid())
        return QueryResult::Failed;
    const int resolution = m_printer.resolution();
    if (resolution <= 0)
        return QueryResult::Failed;
    const QPageLayout layout = m_printer.pageLayout();
    // Both rectangles are in printer pixels; the paint rectangle's top-left is the margin offset
    // within the full sheet.
    const QRect paint = layout.paintRectPixels(resolution);
    const QRect full = layout.fullRectPixels(resolution);
    if (paint.isEmpty())
        return QueryResult::Failed;
    geometry.resolution = QSize(resolution, resolution);
    geometry.printablePixels = paint.size();
    geometry.hasPhysicalPage = true;
    geometry.physicalPixels = full.size();
    geometry.offsetPixels = paint.topLeft();
    return QueryResult::Answered;
}

void SystemPrinterPort::setLandscape(bool landscape) {
    m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void SystemPrinterPort::setPaper(int code, int widthTenthMM, int lengthTenthMM) {
    if (code == 0) {
        m_printer.setPageSize(m_printerOwnPaper);
        return;
    }
    const QPageSize size = pageSizeForCode(code, widthTenthMM, lengthTenthMM);
    if (size.isValid())
        m_printer.setPageSize(size);
}

bool SystemPrinterPort::beginJob(const QString& title) {
    m_printer.setDocName(title);
    return m_painter.begin(&m_printer);
}

void SystemPrinterPort::abortJob() {
    m_printer.abort();
    // The isActive checks let abortJob and endJob run when no job is open.
    if (m_painter.isActive())
        m_painter.end();
}

void SystemPrinterPort::endJob() {
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace qv
