// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::setupBackupComponents() {
}
void TStammForm::Laden1Click() {
}
void TStammForm::LadenausDatenpfad1Click() {
}
void TStammForm::Speichern1Click() {
}
void TStammForm::Speichernunter1Click() {
}
void TStammForm::NetzSicherung1Click() {
}

} // namespace qv
