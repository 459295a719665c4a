// The template lists: the pick lists and items filled from the template
// table and the persons, and the commands that edit one template column.
#include "main/widgets/TStammForm.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/TQVModal.h"
#include "evaluations/widgets/CashBookPanel.h"
#include "evaluations/widgets/FuelPanel.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <exception>

namespace qv {

namespace {

// The values of a field over all rows, in table order, empty ones and
// repeats included; the table's cursor does not move.
QStringList columnValues(const Table* table, const QString& field) {
    QStringList values;
    if (!table || !table->isActive())
        return values;
    const int f = table->fieldIndex(field);
    if (f < 0)
        return values;
    const int count = table->recordCount();
    values.reserve(count);
    for (int row = 0; row < count; ++row)
        values.append(table->editTextAt(row, f));
    return values;
}

void setPickList(DBGrid* grid, int column, const QStringList& values) {
    if (grid)
        grid->setPickList(column, values);
}

} // namespace

void TStammForm::RefreshChoiceLists() {
    setPickList(m_vehicleGrid, 1, columnValues(m_templates, QStringLiteral("Marke")));
    setPickList(m_vehicleGrid, 2, columnValues(m_templates, QStringLiteral("Modell")));
    setPickList(m_vehicleGrid, 3, columnValues(m_templates, QStringLiteral("Status")));
    setPickList(m_appointmentGrid, 2, columnValues(m_templates, QStringLiteral("Termin")));
    const QStringList expenses = columnValues(m_templates, QStringLiteral("Ausgaben"));
    setPickList(m_cashBookGrid, 2, expenses);
    setPickList(m_repairGrid, 3, columnValues(m_templates, QStringLiteral("Reparatur")));
    m_cashBookPanel->setExpenseKinds(expenses);

    const QStringList drivers = columnValues(m_persons, QStringLiteral("Anzeige"));
    m_fuelPanel->setDrivers(drivers);
    setPickList(m_refuellingGrid, 1, drivers);
    setPickList(m_repairGrid, 1, drivers);
}

void TStammForm::EditTemplateColumn(int position) {
    if (!m_templateEditor || !m_templates)
        return;
    // The editor has the table to itself while it runs.
    m_templates->close();
    m_templateEditor->setCounter(position);
    std::exception_ptr failure;
    try {
        m_templateEditor->Execute(this);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after an editor that could not open the table: the lists must
    // not stay empty for the rest of the run.
    m_templates->open();
    RefreshChoiceLists();
    if (failure)
        std::rethrow_exception(failure);
}

void TStammForm::Fahrzeug2Click() {
    EditTemplateColumn(schema::TemplateMarke);
}
void TStammForm::HBArtClick() {
    EditTemplateColumn(schema::TemplateTyp);
}
void TStammForm::HBKennzeichnungClick() {
    EditTemplateColumn(schema::TemplateTyp);
}
void TStammForm::Modell1Click() {
    EditTemplateColumn(schema::TemplateModell);
}
void TStammForm::TerminArt1Click() {
    EditTemplateColumn(schema::TemplateTermin);
}
void TStammForm::HBAnforderungenClick() {
    EditTemplateColumn(schema::TemplateFuehrerschein);
}
void TStammForm::HBStatusClick() {
    EditTemplateColumn(schema::TemplateStatus);
}
// The conditions are a list of their own.
void TStammForm::HBZustandClick() {
    EditTemplateColumn(schema::TemplateZustand);
}
void TStammForm::ArtdesEintrages1Click() {
    EditTemplateColumn(schema::TemplateAusgaben);
}
void TStammForm::Treibstoff1Click() {
    EditTemplateColumn(schema::TemplateTreibstoff);
}
void TStammForm::ArtderReparatur1Click() {
    EditTemplateColumn(schema::TemplateReparatur);
}

} // namespace qv
