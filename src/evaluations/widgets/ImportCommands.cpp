// The import of fuel-card statements, opened from the main window.
#include "evaluations/widgets/ImportCommands.h"

#include "evaluations/widgets/TImportForm.h"
#include "store/Table.h"

namespace qv {

ImportCommands::ImportCommands(QString programFolder, Table& fuelLog, QWidget* parent)
    : m_programFolder(std::move(programFolder)), m_fuelLog(fuelLog), m_parent(parent) {
}

void ImportCommands::importStatement() {
    TImportForm form(m_programFolder, m_parent);
    if (form.chooseFile() && form.exec() == QDialog::Accepted && m_fuelLog.isActive())
        m_fuelLog.refresh();
}

} // namespace qv
