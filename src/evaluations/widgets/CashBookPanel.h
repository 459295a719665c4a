#pragma once

#include "evaluations/widgets/EvaluationPanel.h"

namespace qv {

class DataSource;
class Query;
class Table;

// The panel of the tab "Ausgaben": the total of the cash book of this
// vehicle or the whole fleet, of all entries, one kind or a period.
class CashBookPanel : public EvaluationPanel {
public:
    struct Data {
        Table& log;         // the cash book of the current vehicle
        Query& evaluation;  // what "Ausführen" shows
        DataSource& source; // what the grid shows
    };
    CashBookPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent = nullptr);

    void refresh() override; // "Ausführen"
    void clear() override;   // "Bearbeiten"
    // "Keine Besonderheiten" and "Bestimmter Zeitraum": the period fields off or on.
    void chooseNoFilter();
    void choosePeriod();
    // The grid was entered: back to the editable cash book; the label keeps
    // the last total.
    void showLog();
    // The kinds of expense to choose from.
    void setExpenseKinds(const QStringList& kinds);

private:
    Data m_data;
    QLabel* m_total = nullptr;
    QRadioButton* m_oneKind = nullptr;
    QComboBox* m_kind = nullptr;
    QRadioButton* m_period = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QCheckBox* m_thisVehicleOnly = nullptr;
};

} // namespace qv
