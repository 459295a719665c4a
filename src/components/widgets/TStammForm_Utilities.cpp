// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::setupUtilityComponents() {
}
void TStammForm::showTipOfTheDay() {
}
void TStammForm::TBEuroClick() {
}
void TStammForm::Sonstiges2Click() {
}

} // namespace qv
