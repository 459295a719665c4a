// The main window's printing commands, each a call into ReportCommands.
#include "main/widgets/TStammForm.h"

#include "components/widgets/DialogService.h"
#include "reports/widgets/ReportCommands.h"

#include <QLabel>

namespace qv {

// Runs its body only once, while reportCommands is empty. The data sets are dereferenced here, so
// they must exist at this point. Each click handler below calls through reportCommands, so this
// must have run before any menu command.
void TStammForm::setupReportComponents() {
    if (reportCommands)
        return;
    // A missing label gives an empty total instead of a null dereference.
    auto text = [](const QLabel* label) {
        return label ? label->text() : QString();
    };
    reportCommands = std::make_shared<ReportCommands>(
        ReportSources{*DSMaster, *DSPersonen, *DSSteuer, *DSTermine, *DSKasse, *DSFahrtenbuch,
                      *DSTanken, *DSReparaturen,
                      [this] {
                          // The name is read each time the callback is called, not once at setup.
                          return CurrentTableName;
                      }},
        [this, text] {
            // The totals are read from the labels' text at the time of the call.
            return EvaluationTotals{text(KasseBetrag), text(TankDurchschnitt),
                                    text(ReparaturKosten), text(ReparaturTage)};
        },
        Settings, DialogService::instance(), this, ProgramFolder);
    // The early return keeps this connection from being made twice.
    connect(this, &TStammForm::settingsApplied, this, [this] { reportCommands->applySettings(); });
}
void TStammForm::AktuelleFahrzeugliste1Click() {
    reportCommands->printVehicleList();
}
void TStammForm::Druckeinrichtung1Click() {
    reportCommands->setUpVehicleList();
}
void TStammForm::Personenliste1Click() {
    reportCommands->printReport(CatalogueReport::Personenliste);
}
void TStammForm::Personendetail1Click() {
    reportCommands->printReport(CatalogueReport::Personendetail);
}
void TStammForm::Details1Click() {
    reportCommands->printReport(CatalogueReport::SteuerDetails);
}
void TStammForm::Liste1Click() {
    reportCommands->printReport(CatalogueReport::SteuerListe);
}
void TStammForm::Termine2Click() {
    reportCommands->printReport(CatalogueReport::Termine);
}
void TStammForm::Ausgaben2Click() {
    reportCommands->printReport(CatalogueReport::Ausgaben);
}
void TStammForm::Fahrtenbuch1Click() {
    reportCommands->printReport(CatalogueReport::Fahrtenbuch);
}
void TStammForm::Tankbericht1Click() {
    reportCommands->printReport(CatalogueReport::Tankbericht);
}
void TStammForm::Reparaturbericht1Click() {
    reportCommands->printReport(CatalogueReport::Reparaturbericht);
}

} // namespace qv
