/*
 * Loads a report file into a TPGPrinter with no progress display and exports it as a PDF. Either
 * failure writes a message to err and returns 1; success writes the page count to out and returns
 * 0.
 */
#include "reports/ReportPdfCommand.h"

#include "reports/TPGPrinter.h"

#include <QDir>
#include <QTextStream>

namespace qv {

int runReportPdfCommand(const QString& reportFile, const QString& pdfFile, QTextStream& out,
                        QTextStream& err) {
    TPGPrinter store;
    store.setShowProgress(false);
    QString error;
    if (!store.LoadPages(reportFile, &error)) {
        err << error << "\n";
        return 1;
    }
    if (!store.exportPdf(pdfFile, &error)) {
        // A failed export without its own message still gets one that names the target file.
        err << (error.isEmpty()
                    ? QStringLiteral("Die PDF-Datei %1 wurde nicht geschrieben.").arg(pdfFile)
                    : error)
            << "\n";
        return 1;
    }
    out << store.pageCount() << (store.pageCount() == 1 ? " Seite" : " Seiten")
        << " geschrieben nach " << QDir::toNativeSeparators(pdfFile) << "\n";
    return 0;
}

} // namespace qv
