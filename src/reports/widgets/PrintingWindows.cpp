/*
 * Wires the page store to Qt's windows and the system printer. One function-local static
 * SystemPrinterPort serves the store and every print dialog, so paper, orientation, range and
 * output file chosen in the dialog stay on the very QPrinter the store prints through. A new
 * progress window or preview is made for each request, parented to the active window.
 */
#include "reports/widgets/PrintingWindows.h"

#include "reports/TPGPrinter.h"
#include "reports/widgets/SystemPrinterPort.h"
#include "reports/widgets/TPGProgressForm.h"
#include "reports/widgets/TPGStandardPreview.h"

#include <QApplication>
#include <QPrintDialog>

namespace qv {

namespace {

SystemPrinterPort& systemPrinter() {
    static SystemPrinterPort port;
    return port;
}

// The system print dialog with page range and printing to a file. A file
// named *.PGR receives the report file; any other file the printer's PDF.
TPGPrinter::PrintChoice showPrintDialog(TPGPrinter& store) {
    Q_UNUSED(store)
    QPrinter& printer = systemPrinter().printer();
    // Clears the page range an earlier dialog left on the shared printer.
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setMinMax(1, 9999);
    TPGPrinter::PrintChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.accepted = true;
    // Only an explicit page range fills the first and last page; otherwise they keep the
    // PrintChoice defaults. Negative values become 0.
    if (printer.printRange() == QPrinter::PageRange) {
        choice.firstPage = std::max(0, printer.fromPage());
        choice.lastPage = std::max(0, printer.toPage());
    }
    const QString file = printer.outputFileName();
    // The name is taken from the printer, so QPrinter does not also write a PDF under the report
    // file's name.
    if (file.endsWith(QStringLiteral(".pgr"), Qt::CaseInsensitive)) {
        choice.reportFile = file;
        printer.setOutputFileName(QString());
    }
    return choice;
}

} // namespace

void installPrintingWindows(TPGPrinter& store) {
    store.setPrinterPort(&systemPrinter());
    store.setProgressFactory([](TPGPrinter& owner) -> std::unique_ptr<ProgressPort> {
        return std::make_unique<TPGProgressForm>(owner, QApplication::activeWindow());
    });
    store.setPreviewHandler([](TPGPrinter& owner) {
        TPGStandardPreview preview(owner, QApplication::activeWindow());
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        // Blocks until the user closes the preview.
        preview.exec();
    });
    store.setPrintDialogHandler(showPrintDialog);
}

} // namespace qv
