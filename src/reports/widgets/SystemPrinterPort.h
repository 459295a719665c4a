#pragma once

#include "reports/PrinterPort.h"

#include <QPainter>
#include <QPrinter>

namespace qv {

// The page store's way to the system printer (CUPS) through QPrinter. With
// an output file name set, the printer writes a PDF instead.
class SystemPrinterPort : public PrinterPort {
public:
    SystemPrinterPort();

    QPrinter& printer() { return m_printer; }

    QueryResult queryGeometry(Geometry& geometry) override;
    void setLandscape(bool landscape) override;
    void setPaper(int code, int widthTenthMM, int lengthTenthMM) override;
    bool jobRunning() const override { return m_painter.isActive(); }
    bool beginJob(const QString& title) override;
    QPainter* painter() override { return &m_painter; }
    void newSheet() override { m_printer.newPage(); }
    void abortJob() override;
    void endJob() override;

private:
    QPrinter m_printer;
    QPainter m_painter;
    QPageSize m_printerOwnPaper;
};

} // namespace qv
