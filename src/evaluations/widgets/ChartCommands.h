#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qv {

class TChartForm;

// "Diagramme": the charts window on the program folder, opened on the
// current vehicle.
class ChartCommands {
public:
    using PlateOf = std::function<QString()>;
    ChartCommands(QString programFolder, PlateOf currentPlate, QWidget* parent);

    // Runs on every charts window before it shows (a command of another
    // part to connect, say).
    void setPrepareForm(std::function<void(TChartForm&)> prepare);

    void showCharts();

private:
    QString m_programFolder;
    PlateOf m_currentPlate;
    QWidget* m_parent;
    std::function<void(TChartForm&)> m_prepare;
};

} // namespace qv
