// The tab "Reparaturen": its panel and commands. The texts and totals come
// from the evaluation core; here they meet the controls and the query.
#include "evaluations/widgets/RepairPanel.h"

#include "components/widgets/DateMask.h"
#include "evaluations/RepairEvaluation.h"
#include "store/DataSource.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

// "Gesamter Zeitraum" starts selected, matching the period fields, which periodEdit creates
// switched off.
RepairPanel::RepairPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent)
    : EvaluationPanel("PReparaturenTop", std::move(guard), std::move(currentPlate), parent),
      m_data(data) {
    auto* periods = new QButtonGroup(this);
    m_costs = resultLabel("ReparaturKosten", repairs::InitialCostsLabel);
    m_days = resultLabel("ReparaturTage", repairs::InitialDaysLabel);
    QToolButton* run = commandButton("TBReparaturenAusfuehren", "Ausführen");
    QToolButton* edit = commandButton("TBReparaturNormal", "Bearbeiten");
    m_thisVehicleOnly = vehicleBox("CBFahrzeugReparatur");
    QRadioButton* wholeTime = optionButton(periods, "RBKomplett", "Gesamter Zeitraum", true);
    m_period = optionButton(periods, "RBZeitraumReparatur", "Bestimmter Zeitraum", false);
    m_from = periodEdit("MERep1", "Erster Tag des Zeitraums");
    m_to = periodEdit("MERep2", "Letzter Tag des Zeitraums");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({m_costs, m_days, run, edit}));
    layout->addLayout(row({m_thisVehicleOnly, wholeTime, m_period, m_from, m_to}));

    onClick(run, &RepairPanel::refresh);
    onClick(edit, &RepairPanel::clear);
    // Choosing either button switches the period fields off or on, through the guard.
    onSelect(wholeTime, [this] { chooseWholeTime(); });
    onSelect(m_period, [this] { choosePeriod(); });
}

// The filter gets the masked text of both date fields even over the whole time; its period flag
// decides whether they count.
void RepairPanel::refresh() {
    const repairs::Filter filter{m_period->isChecked(), datemask::maskedText(m_from),
                                 datemask::maskedText(m_to), m_thisVehicleOnly->isChecked(),
                                 currentPlate()};
    // The query runs first, then the grid switches to it. The totals are read from the query only
    // after that, so the labels match what the grid shows.
    runQuery(m_data.evaluation, repairs::sqlText(filter));
    m_data.source.setDataSet(&m_data.evaluation);
    const repairs::Totals totals = repairs::totals(m_data.evaluation);
    m_costs->setText(repairs::costsLabel(totals.costs));
    m_days->setText(repairs::daysLabel(totals.days));
}

// The grid goes back to the vehicle's repairs, and both labels get their edit-mode texts.
void RepairPanel::clear() {
    m_data.source.setDataSet(&m_data.log);
    m_days->setText(QString::fromLatin1(repairs::EditModeDaysLabel));
    m_costs->setText(QString::fromLatin1(repairs::EditModeCostsLabel));
}

// This only switches the fields; the result changes on the next "Ausführen".
void RepairPanel::chooseWholeTime() {
    m_from->setEnabled(false);
    m_to->setEnabled(false);
}

void RepairPanel::choosePeriod() {
    m_from->setEnabled(true);
    m_to->setEnabled(true);
}

} // namespace qv
