/*
 * Opens the component's table, narrows it to one column when Single is Yes, and runs the modal
 * editor dialog on it with the table in edit state. Changes the dialog did not save are cancelled
 * before returning.
 */
#include "components/widgets/TQVModal.h"

#include "components/widgets/TQVModalDialog.h"
#include "store/EngineError.h"
#include "store/Table.h"

namespace qv {

TQVModal::TQVModal(QObject* parent) : TQVComponent(identity::TQVModal, parent) {
}

bool TQVModal::Execute(QWidget* parent) {
    Table table(m_path, m_table);
    table.open();
    if (m_single == Yes) {
        // Counter is a zero-based field position. For example, with 3 fields only 0 to 2 pass and
        // 3 throws.
        if (m_counter < 0 || m_counter >= table.fieldCount())
            throw EngineError(QStringLiteral("Die Tabelle „%1“ hat keine Spalte an Position %2.")
                                  .arg(m_table)
                                  .arg(m_counter));
        table.setAllFieldsVisible(false);
        table.setFieldVisible(table.field(m_counter).name, true);
    }
    // The table is put into edit state before the dialog gets it.
    table.edit();
    TQVModalDialog dialog(&table, *this, parent);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Whatever was not saved goes with the table object.
    table.cancel();
    return confirmed;
}

} // namespace qv
