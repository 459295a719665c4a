// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::MasterTableAfterPost() {
}
void TStammForm::MasterTableBeforeDelete() {
}
void TStammForm::MasterTableAfterDelete() {
}
void TStammForm::TBLoeschenClick() {
}
void TStammForm::Lschen1Click() {
}
void TStammForm::TPersonenBeforePost() {
}
void TStammForm::FahrerMen1Click() {
}
void TStammForm::TopPanelClick() {
}
void TStammForm::CheckDueDates() {
}

} // namespace qv
