// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

QWidget* TStammForm::buildCashBookPanel() {
    return new QWidget;
}
QWidget* TStammForm::buildFuelPanel() {
    return new QWidget;
}
QWidget* TStammForm::buildRepairPanel() {
    return new QWidget;
}
void TStammForm::TBTankenExecClick() {
}
void TStammForm::TBTankenNormalClick() {
}
void TStammForm::TBQTankenClick() {
}
void TStammForm::TBReparaturenAusfuehrenClick() {
}
void TStammForm::TBReparaturNormalClick() {
}
void TStammForm::RBKomplettClick() {
}
void TStammForm::RBZeitraumReparaturClick() {
}
void TStammForm::TBKasseAusfuehrenClick() {
}
void TStammForm::TBKasseBearbeitenClick() {
}
void TStammForm::RBZeitraumClick() {
}
void TStammForm::RBNichtsClick() {
}
void TStammForm::DBGKasseEnter() {
}

} // namespace qv
