#pragma once

#include "evaluations/widgets/EvaluationPanel.h"

namespace qv {

class DataSource;
class Query;
class Table;

// The panel of the tab "Reparaturen": costs and days off the road of the
// repairs of this vehicle or the whole fleet, over all time or a period.
class RepairPanel : public EvaluationPanel {
public:
    struct Data {
        Table& log;         // the repairs of the current vehicle
        Query& evaluation;  // what "Ausführen" shows
        DataSource& source; // what the grid shows
    };
    RepairPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent = nullptr);

    void refresh() override; // "Ausführen"
    void clear() override;   // "Bearbeiten"
    // "Gesamter Zeitraum" and "Bestimmter Zeitraum": the period fields off or on.
    void chooseWholeTime();
    void choosePeriod();

private:
    Data m_data;
    QLabel* m_costs = nullptr;
    QLabel* m_days = nullptr;
    QCheckBox* m_thisVehicleOnly = nullptr;
    QRadioButton* m_period = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};

} // namespace qv
