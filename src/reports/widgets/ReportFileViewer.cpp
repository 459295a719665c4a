/*
 * Shows a saved report file on its own: sets the application name and German locale, plugs the
 * windows into the single page store, loads the file and previews it; a load error is shown and
 * gives exit code 1.
 */
#include "reports/widgets/ReportFileViewer.h"

#include "components/widgets/DialogService.h"
#include "reports/TPGPrinter.h"
#include "reports/widgets/PrintingWindows.h"

#include <QApplication>
#include <QLocale>

namespace qv {

int runReportFileViewer(const QString& reportFile) {
    QApplication::setApplicationName(QStringLiteral("QV-Pendrova"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TPGPrinter& store = TPGPrinter::instance();
    installPrintingWindows(store);
    QString error;
    if (!store.LoadPages(reportFile, &error)) {
        DialogService::instance().error(error);
        return 1;
    }
    store.ShowPreview();
    store.ClearPages();
    return 0;
}

} // namespace qv
