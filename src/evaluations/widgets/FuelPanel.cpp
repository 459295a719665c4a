// The tab "Tanken": its panel and commands. The texts and the mean come from
// the evaluation core; here they meet the controls, the query and the grid.
#include "evaluations/widgets/FuelPanel.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/Named.h"
#include "evaluations/FuelEvaluation.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

FuelPanel::FuelPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent)
    : EvaluationPanel("PTankenTop", std::move(guard), std::move(currentPlate), parent),
      m_data(data) {
    auto* drivers = new QButtonGroup(this);
    auto* caption = named(new QLabel(this), "Label23");
    caption->setText(QStringLiteral("Durchschnittsverbrauch:"));
    m_mean = resultLabel("TankDurchschnitt", fuel::InitialLabel);
    QToolButton* run = commandButton("TBTankenExec", "Ausführen");
    QToolButton* edit = commandButton("TBTankenNormal", "Bearbeiten");
    QToolButton* store = commandButton("TBQTanken", "Durchschnitt");
    m_thisVehicleOnly = vehicleBox("CBFahrzeug");
    QRadioButton* anyDriver =
        optionButton(drivers, "RBKeinFahrer", "Kein besonderer Fahrer", false);
    m_oneDriver = optionButton(drivers, "RBTankenFahrer", "Dieser Fahrer", false);
    m_driver = choiceBox("CBTanken");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({caption, m_mean, run, edit, store}));
    layout->addLayout(row({m_thisVehicleOnly, anyDriver, m_oneDriver, m_driver}));

    onClick(run, &FuelPanel::refresh);
    onClick(edit, &FuelPanel::clear);
    onClick(store, &FuelPanel::storeConsumptions);
}

void FuelPanel::refresh() {
    const fuel::Filter filter{m_oneDriver->isChecked(), m_driver->currentText(),
                              m_thisVehicleOnly->isChecked(), currentPlate()};
    runQuery(m_data.evaluation, fuel::sqlText(filter));
    m_data.source.setDataSet(&m_data.evaluation);
    m_mean->setText(fuel::meanLabel(fuel::meanConsumption(m_data.evaluation)));
}

void FuelPanel::clear() {
    m_data.source.setDataSet(&m_data.log);
    m_mean->setText(QString::fromLatin1(fuel::EditModeLabel));
}

void FuelPanel::storeConsumptions() {
    // The pass works on the vehicle's log whatever the grid shows. A pending
    // change of the log (a cell still being typed in included) is saved
    // first; its error is not shown here.
    if (m_data.grid && m_data.source.dataSet() == &m_data.log)
        m_data.grid->commitEditor();
    try {
        m_data.log.checkBrowseMode();
    } catch (const EngineError&) {
    } catch (const Abort&) {
    }
    const fuel::ConsumptionPass pass = fuel::storeConsumptions(m_data.log);
    if (pass.skipped > 0)
        DialogService::instance().warning(fuel::skippedMessage(pass.skipped), window());
}

void FuelPanel::setDrivers(const QStringList& drivers) {
    replaceItems(m_driver, drivers);
}

} // namespace qv
