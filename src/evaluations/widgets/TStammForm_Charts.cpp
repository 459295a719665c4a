// The charts window and the import of fuel-card statements, opened from the
// main window.
#include "evaluations/widgets/TChartForm.h"
#include "evaluations/widgets/TImportForm.h"
#include "main/widgets/TStammForm.h"
#include "reports/widgets/PicturePrinting.h"
#include "store/Table.h"

namespace qv {

void TStammForm::DiagrammeClick() {
    // The plate is empty when the master table is closed or has no rows.
    TChartForm form(ProgramFolder,
                    MasterTable->isActive() && !MasterTable->isEmpty()
                        ? MasterTable->asString(QStringLiteral("Kennzeichen"))
                        : QString(),
                    this);
    // form is both the sender and the context object, so the connection ends with form. The
    // reference captures stay valid while exec() runs.
    connect(&form, &TChartForm::printRequested, &form, [&form] {
        previewDrawnPage(
            TPGPrinter::instance(), form.chartTitle(), TPrinterOrientation::poLandscape,
            [&form](QPainter& painter, const QRectF& area) { form.renderChart(painter, area); });
    });
    form.exec();
}

void TStammForm::TankabrechnungClick() {
    TImportForm form(ProgramFolder, this);
    // Refreshes only after a file was chosen and loaded and the import was accepted, and only if
    // the fuel table is open.
    if (form.chooseFile() && form.exec() == QDialog::Accepted && TTanken->isActive())
        TTanken->refresh();
}

} // namespace qv
