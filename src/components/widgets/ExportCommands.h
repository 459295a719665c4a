#pragma once

class QTabWidget;
class QWidget;

namespace qv {

class DBGrid;

// "Datei" > "Exportieren …": the rows of the grid in use on the current tab,
// or of the vehicle list when the tab has none.
class ExportCommands {
public:
    ExportCommands(QTabWidget& tabs, DBGrid& vehicleList, QWidget* parent);

    void exportGridInUse();

private:
    QTabWidget& m_tabs;
    DBGrid& m_vehicleList;
    QWidget* m_parent;
};

} // namespace qv
