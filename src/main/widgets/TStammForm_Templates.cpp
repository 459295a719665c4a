// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::RefreshChoiceLists() {
}
void TStammForm::EditTemplateColumn(int) {
}
void TStammForm::Fahrzeug2Click() {
}
void TStammForm::HBArtClick() {
}
void TStammForm::HBKennzeichnungClick() {
}
void TStammForm::Modell1Click() {
}
void TStammForm::TerminArt1Click() {
}
void TStammForm::HBAnforderungenClick() {
}
void TStammForm::HBStatusClick() {
}
void TStammForm::HBZustandClick() {
}
void TStammForm::ArtdesEintrages1Click() {
}
void TStammForm::Treibstoff1Click() {
}
void TStammForm::ArtderReparatur1Click() {
}

} // namespace qv
