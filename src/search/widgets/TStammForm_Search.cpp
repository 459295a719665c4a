// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::setupSearchComponents() {
}
void TStammForm::TBStandardClick() {
}
void TStammForm::TBSFahrerClick() {
}
void TStammForm::SucheeinerFahrgestellnummer1Click() {
}
void TStammForm::Suche1Click() {
}
void TStammForm::ExpertSuche1Click() {
}
void TStammForm::Ordnen1Click() {
}
void TStammForm::OrdnennachKfzTyp1Click() {
}

} // namespace qv
