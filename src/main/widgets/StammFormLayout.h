#pragma once

// The parts the main window is built from; each builder creates its controls
// with their objectNames, stores the ones the window names in its members,
// and wires every command to its handler.
class QAbstractButton;
class QAction;
class QWidget;

namespace qv {

class DBNavigator;
class TStammForm;

namespace stammform {

using Handler = void (TStammForm::*)();

// Runs `handler` through the window's guard when the action or button fires.
void connectCommand(TStammForm& form, QAction* action, Handler handler);
void connectCommand(TStammForm& form, QAbstractButton* button, Handler handler);

void buildMainMenu(TStammForm& form);
QWidget* buildToolBar(TStammForm& form);
// Tab 0 "Allgemeine Angaben": the record form of the current vehicle.
QWidget* buildVehiclePage(TStammForm& form);
// Tab 2 "Versicherung + Steuren": tax and insurance of the current vehicle.
QWidget* buildTaxInsurancePage(TStammForm& form);
// A page with `navigator` on top of `fields`, which scroll in an area named
// `scrollName` when the tab is too small for them.
QWidget* recordPage(DBNavigator* navigator, const char* scrollName, QWidget* fields);

} // namespace stammform
} // namespace qv
