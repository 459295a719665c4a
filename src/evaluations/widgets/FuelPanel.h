#pragma once

#include "evaluations/widgets/EvaluationPanel.h"

namespace qv {

class DataSource;
class DBGrid;
class Query;
class Table;

// The panel of the tab "Tanken": the mean consumption of the refuellings of
// this vehicle or the whole fleet, of one driver or all, and the pass that
// stores every refuelling's consumption in the log.
class FuelPanel : public EvaluationPanel {
public:
    struct Data {
        Table& log;         // the refuellings of the current vehicle
        Query& evaluation;  // what "Ausführen" shows
        DataSource& source; // what the grid shows
        DBGrid* grid = nullptr;
    };
    FuelPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent = nullptr);

    void refresh() override; // "Ausführen"
    void clear() override;   // "Bearbeiten"
    // "Durchschnitt": stores every refuelling's consumption; refuellings it
    // cannot compute are counted in a warning.
    void storeConsumptions();
    // The drivers to choose from.
    void setDrivers(const QStringList& drivers);

private:
    Data m_data;
    QLabel* m_mean = nullptr;
    QCheckBox* m_thisVehicleOnly = nullptr;
    QRadioButton* m_oneDriver = nullptr;
    QComboBox* m_driver = nullptr;
};

} // namespace qv
