// The tab "Ausgaben": its panel and commands. The texts and the total come
// from the evaluation core; here they meet the controls and the query.
#include "evaluations/widgets/CashBookPanel.h"

#include "components/widgets/DateMask.h"
#include "components/widgets/Named.h"
#include "evaluations/CashBookEvaluation.h"
#include "store/DataSource.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

// Creates each control with its object name and lays them out; the QButtonGroup makes the three
// options exclusive.
CashBookPanel::CashBookPanel(Data data, Guard guard, PlateOf currentPlate, QWidget* parent)
    : EvaluationPanel("KassenTopPanel", std::move(guard), std::move(currentPlate), parent),
      m_data(data) {
    auto* choices = new QButtonGroup(this);
    auto* caption = named(new QLabel(this), "Label22");
    caption->setText(QStringLiteral("Ausgaben:"));
    m_total = resultLabel("KasseBetrag", cashbook::InitialLabel);
    QToolButton* run = commandButton("TBKasseAusfuehren", "Ausführen");
    QToolButton* edit = commandButton("TBKasseBearbeiten", "Bearbeiten");
    QRadioButton* noFilter = optionButton(choices, "RBNichts", "Keine Besonderheiten", true);
    m_oneKind = optionButton(choices, "RBAusgabeArt", "Bestimmte Ausgabenart:", false);
    m_kind = choiceBox("CBAusgabeArt");
    m_period = optionButton(choices, "RBZeitraum", "Bestimmter Zeitraum", false);
    m_from = periodEdit("Ezeitraum1", "Erster Tag des Zeitraums");
    m_to = periodEdit("Ezeitraum2", "Letzter Tag des Zeitraums");
    m_thisVehicleOnly = vehicleBox("CBDieses");

    // The three options one under the other, the kind and the period beside theirs.
    auto* options = new QGridLayout;
    options->addWidget(noFilter, 0, 0);
    options->addWidget(m_oneKind, 1, 0);
    options->addWidget(m_kind, 1, 1, 1, 2);
    options->addWidget(m_period, 2, 0);
    options->addWidget(m_from, 2, 1);
    options->addWidget(m_to, 2, 2);
    // The stretch in column 3 keeps the option columns packed to the left.
    options->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({caption, m_total, run, edit, m_thisVehicleOnly}));
    layout->addLayout(options);

    onClick(run, &CashBookPanel::refresh);
    onClick(edit, &CashBookPanel::clear);
    // Only the period and no-filter options switch the date edits; choosing the kind option leaves
    // them as they were.
    onSelect(m_period, [this] { choosePeriod(); });
    onSelect(noFilter, [this] { chooseNoFilter(); });
}

void CashBookPanel::refresh() {
    cashbook::Filter filter;
    // Without the kind or period option checked, the filter keeps its default choice.
    if (m_oneKind->isChecked())
        filter.choice = cashbook::Choice::Kind;
    else if (m_period->isChecked())
        filter.choice = cashbook::Choice::Period;
    // Kind and dates are read whatever option is checked.
    filter.kind = m_kind->currentText();
    filter.from = datemask::maskedText(m_from);
    filter.to = datemask::maskedText(m_to);
    filter.thisVehicleOnly = m_thisVehicleOnly->isChecked();
    filter.plate = currentPlate();

    // The query runs first; then the data source is pointed at its result, and the total is taken
    // from the same query, so grid and label show one selection.
    runQuery(m_data.evaluation, cashbook::sqlText(filter));
    m_data.source.setDataSet(&m_data.evaluation);
    m_total->setText(cashbook::totalLabel(cashbook::total(m_data.evaluation)));
}

void CashBookPanel::clear() {
    // Going back to the log shows only the unit in the label, so no total of an earlier selection
    // stays visible.
    m_data.source.setDataSet(&m_data.log);
    m_total->setText(QString::fromLatin1(cashbook::EditModeLabel));
}

void CashBookPanel::choosePeriod() {
    m_from->setEnabled(true);
    m_to->setEnabled(true);
}

void CashBookPanel::chooseNoFilter() {
    m_from->setEnabled(false);
    m_to->setEnabled(false);
}

void CashBookPanel::showLog() {
    // Switches back to the log without touching the total label, unlike clear.
    m_data.source.setDataSet(&m_data.log);
}

void CashBookPanel::setExpenseKinds(const QStringList& kinds) {
    replaceItems(m_kind, kinds);
}

} // namespace qv
