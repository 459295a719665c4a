// The print commands: placeholder handlers until printing lands in the main
// window; the menu and the tool bar are wired to them already.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::setupReportComponents() {
}
void TStammForm::AktuelleFahrzeugliste1Click() {
}
void TStammForm::Druckeinrichtung1Click() {
}
void TStammForm::Personenliste1Click() {
}
void TStammForm::Personendetail1Click() {
}
void TStammForm::Details1Click() {
}
void TStammForm::Liste1Click() {
}
void TStammForm::Termine2Click() {
}
void TStammForm::Ausgaben2Click() {
}
void TStammForm::Fahrtenbuch1Click() {
}
void TStammForm::Tankbericht1Click() {
}
void TStammForm::Reparaturbericht1Click() {
}

} // namespace qv
