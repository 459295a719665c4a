// Placeholder handlers until this subsystem lands in the main window.
#include "main/widgets/TStammForm.h"

#include <QWidget>

namespace qv {

void TStammForm::FormCreate() {
}
void TStammForm::FormShow() {
}
bool TStammForm::FormClose() {
    return true;
}
void TStammForm::SetupComponents() {
}
void TStammForm::ApplySettings() {
}
void TStammForm::OpenDataTables() {
}
void TStammForm::CloseDataTables() {
}
void TStammForm::PageControl1Change(int) {
}
void TStammForm::Beenden1Click() {
}
void TStammForm::TBHelpClick() {
}
void TStammForm::Einstellungen1Click() {
}

TStammForm::TStammForm(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    ProgramFolder = programFolder;
    setWindowTitle(QStringLiteral("QV-Pendrova"));
}

TStammForm::~TStammForm() = default;

void TStammForm::runGuarded(const std::function<void()>& handler) {
    handler();
}
void TStammForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
}
void TStammForm::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
}
void TStammForm::buildWindow() {
}

} // namespace qv
