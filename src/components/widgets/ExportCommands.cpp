// The export of the grid in use, from the menu "Datei".
#include "components/widgets/ExportCommands.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/GridExport.h"

#include <QTabWidget>

namespace qv {

ExportCommands::ExportCommands(QTabWidget& tabs, DBGrid& vehicleList, QWidget* parent)
    : m_tabs(tabs), m_vehicleList(vehicleList), m_parent(parent) {
}

void ExportCommands::exportGridInUse() {
    DBGrid* grid = gridexport::gridInUse(m_tabs.currentWidget());
    gridexport::exportGrid(grid ? *grid : m_vehicleList, m_parent);
}

} // namespace qv
