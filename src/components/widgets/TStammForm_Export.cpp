// "Datei" > "Exportieren …": the grid in use, or the vehicle list.
#include "components/widgets/DBGrid.h"
#include "components/widgets/GridExport.h"
#include "main/widgets/TStammForm.h"

#include <QTabWidget>

namespace qv {

void TStammForm::ExportierenClick() {
    DBGrid* grid = gridexport::gridInUse(PageControl1 ? PageControl1->currentWidget() : nullptr);
    gridexport::exportGrid(grid ? *grid : *DBGMaster, this);
}

} // namespace qv
