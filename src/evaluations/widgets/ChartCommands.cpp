// The charts window, opened from the main window.
#include "evaluations/widgets/ChartCommands.h"

#include "evaluations/widgets/TChartForm.h"

namespace qv {

ChartCommands::ChartCommands(QString programFolder, PlateOf currentPlate, QWidget* parent)
    : m_programFolder(std::move(programFolder)), m_currentPlate(std::move(currentPlate)),
      m_parent(parent) {
}

void ChartCommands::setPrepareForm(std::function<void(TChartForm&)> prepare) {
    m_prepare = std::move(prepare);
}

// A new modal form for each call, opened on the plate current at that moment; the prepare hook
// runs before exec, so its connections are in place when the window shows, and the form is gone
// once exec returns.
void ChartCommands::showCharts() {
    TChartForm form(m_programFolder, m_currentPlate(), m_parent);
    if (m_prepare)
        m_prepare(form);
    form.exec();
}

} // namespace qv
