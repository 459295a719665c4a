// The parts of the main window: each subsystem's panel or commands, built
// with what it needs, and the window's handlers that call into them.
#include "main/widgets/TStammForm.h"

#include "backup/widgets/BackupFileCommands.h"
#include "components/widgets/ExportCommands.h"
#include "components/widgets/UtilityCommands.h"
#include "evaluations/widgets/CashBookPanel.h"
#include "evaluations/widgets/ChartCommands.h"
#include "evaluations/widgets/FuelPanel.h"
#include "evaluations/widgets/ImportCommands.h"
#include "evaluations/widgets/RepairPanel.h"
#include "evaluations/widgets/TChartForm.h"
#include "reports/widgets/PicturePrinting.h"
#include "reports/widgets/ReportCommands.h"
#include "search/widgets/SearchCommands.h"
#include "store/Table.h"

#include <QLabel>

namespace qv {

// Reads the plate at the vehicle cursor, or returns an empty string when the vehicle table is
// closed or has no rows. Panels and chart commands get it as a callable, so each call reads the
// row that is current at that moment.
QString TStammForm::currentPlate() const {
    return m_vehicles->isActive() && !m_vehicles->isEmpty()
               ? m_vehicles->asString(QStringLiteral("Kennzeichen"))
               : QString();
}

// Each panel receives its table, its evaluation and its data source, plus the fuel panel's grid.
// All three share the same two callables. The members dereferenced here must already exist.
// RefreshChoiceLists calls into m_cashBookPanel and m_fuelPanel, so it must not run before this.
void TStammForm::buildEvaluationPanels() {
    // Every panel command goes through runGuarded, so each panel handles failures the same way.
    auto guard = [this](const std::function<void()>& command) {
        runGuarded(command);
    };
    auto plate = [this] {
        return currentPlate();
    };
    m_cashBookPanel =
        new CashBookPanel({*m_cashBook, *m_cashBookEvaluation, *m_cashBookSource}, guard, plate);
    m_fuelPanel = new FuelPanel(
        {*m_refuellings, *m_fuelEvaluation, *m_refuellingsSource, m_refuellingGrid}, guard, plate);
    m_repairPanel =
        new RepairPanel({*m_repairs, *m_repairEvaluation, *m_repairsSource}, guard, plate);
}

// m_charts must exist before setPrepareForm is called below. createReportCommands also connects
// settingsApplied, so it runs once here.
void TStammForm::createParts() {
    // Before it switches the vehicle list, search saves unsaved edits through PostPendingEdits. It
    // then reports the shown table to vehicleListSwitched, which updates the title and the result
    // bar.
    m_search = std::make_unique<SearchCommands>(
        *m_vehicles, *m_sortQuery, m_programFolder,
        SearchCommands::Hooks{[this] { return PostPendingEdits(); },
                              [this](const QString& table) {
                                  vehicleListSwitched(table);
                              }},
        this);
    // Backup file commands close the data tables and later reopen them at the same vehicle.
    // Unsaved edits are saved first, or the user is asked about them through
    // AskToSavePendingEdits.
    m_backup = std::make_unique<BackupFileCommands>(
        *this,
        BackupCommands::Tables{[this] { closeTablesKeepingVehicle(); },
                               [this] {
                                   reopenTablesAtVehicle();
                               }},
        BackupFileCommands::Folders{m_settings.dataPath, m_settings.netPath},
        BackupFileCommands::Hooks{[this] { return PostPendingEdits(); },
                                  [this] {
                                      return AskToSavePendingEdits();
                                  }},
        m_programFolder);
    m_utilities = std::make_unique<UtilityCommands>(m_programFolder, this);
    m_export = std::make_unique<ExportCommands>(*m_tabs, *m_vehicleGrid, this);
    m_charts = std::make_unique<ChartCommands>(
        m_programFolder, [this] { return currentPlate(); }, this);
    m_import = std::make_unique<ImportCommands>(m_programFolder, *m_refuellings, this);
    createReportCommands();
    // Each chart form gets its print request wired to a landscape preview titled with the chart
    // title, drawn by renderChart. The form is the connection context, so the connection ends with
    // the form and the captured reference never outlives it.
    m_charts->setPrepareForm([](TChartForm& form) {
        QObject::connect(&form, &TChartForm::printRequested, &form, [&form] {
            previewDrawnPage(TPGPrinter::instance(), form.chartTitle(),
                             TPrinterOrientation::poLandscape,
                             [&form](QPainter& painter, const QRectF& area) {
                                 form.renderChart(painter, area);
                             });
        });
    });
}

// The reports print the totals as the evaluation tabs show them.
EvaluationTotals TStammForm::evaluationTotals() const {
    // Looks each label up by object name among all the window's children. A label that is not
    // found gives an empty string, so the report prints a blank instead of failing.
    auto text = [this](const char* name) {
        const auto* label = findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    };
    // The order must match the field order of EvaluationTotals: cash total, fuel average, repair
    // costs, repair days.
    return {text("KasseBetrag"), text("TankDurchschnitt"), text("ReparaturKosten"),
            text("ReparaturTage")};
}

// The current table name is passed as a callable. Reports therefore see the name as it is at print
// time, after any change made by vehicleListSwitched.
void TStammForm::createReportCommands() {
    m_reports = std::make_unique<ReportCommands>(
        ReportSources{*m_vehiclesSource, *m_personsSource, *m_taxesSource, *m_appointmentsSource,
                      *m_cashBookSource, *m_tripLogSource, *m_refuellingsSource, *m_repairsSource,
                      [this] {
                          return m_currentTableName;
                      }},
        [this] { return evaluationTotals(); }, m_settings, this, m_programFolder);
    // Reports pick up changed settings again whenever the window applies them.
    connect(this, &TStammForm::settingsApplied, this, [this] { m_reports->applySettings(); });
}

// These accessors forward to the command objects created in createParts, so they are valid only
// after that has run.
TQVPath& TStammForm::folderChooser() const {
    return m_backup->folderChooser();
}
TQVSearch& TStammForm::quickSearch() const {
    return m_search->quickSearch();
}
TQVQuery& TStammForm::queryDialog() const {
    return m_search->queryDialog();
}
TQVCalculator& TStammForm::calculator() const {
    return m_utilities->calculator();
}
TQVTipOfTheDay& TStammForm::tipOfTheDay() const {
    return m_utilities->tipOfTheDay();
}
TQVInformation& TStammForm::information() const {
    return m_utilities->information();
}

// --- Evaluations -------------------------------------------------------------

void TStammForm::TBTankenExecClick() {
    // The evaluation handlers dereference the panels without a check, so buildEvaluationPanels
    // must have run first.
    m_fuelPanel->refresh();
}
void TStammForm::TBTankenNormalClick() {
    m_fuelPanel->clear();
}
void TStammForm::TBQTankenClick() {
    m_fuelPanel->storeConsumptions();
}
void TStammForm::TBReparaturenAusfuehrenClick() {
    m_repairPanel->refresh();
}
void TStammForm::TBReparaturNormalClick() {
    m_repairPanel->clear();
}
void TStammForm::RBKomplettClick() {
    m_repairPanel->chooseWholeTime();
}
void TStammForm::RBZeitraumReparaturClick() {
    m_repairPanel->choosePeriod();
}
void TStammForm::TBKasseAusfuehrenClick() {
    m_cashBookPanel->refresh();
}
void TStammForm::TBKasseBearbeitenClick() {
    m_cashBookPanel->clear();
}
void TStammForm::RBZeitraumClick() {
    m_cashBookPanel->choosePeriod();
}
void TStammForm::RBNichtsClick() {
    m_cashBookPanel->chooseNoFilter();
}
void TStammForm::DBGKasseEnter() {
    m_cashBookPanel->showLog();
}
void TStammForm::DiagrammeClick() {
    m_charts->showCharts();
}
void TStammForm::TankabrechnungClick() {
    m_import->importStatement();
}

// --- Reports and table print -------------------------------------------------

void TStammForm::AktuelleFahrzeugliste1Click() {
    // The report handlers rely on m_reports, which createReportCommands creates.
    m_reports->printVehicleList();
}
void TStammForm::Druckeinrichtung1Click() {
    m_reports->setUpVehicleList();
}
void TStammForm::Personenliste1Click() {
    m_reports->printReport(CatalogueReport::Personenliste);
}
void TStammForm::Personendetail1Click() {
    m_reports->printReport(CatalogueReport::Personendetail);
}
void TStammForm::Details1Click() {
    m_reports->printReport(CatalogueReport::SteuerDetails);
}
void TStammForm::Liste1Click() {
    m_reports->printReport(CatalogueReport::SteuerListe);
}
void TStammForm::Termine2Click() {
    m_reports->printReport(CatalogueReport::Termine);
}
void TStammForm::Ausgaben2Click() {
    m_reports->printReport(CatalogueReport::Ausgaben);
}
void TStammForm::Fahrtenbuch1Click() {
    m_reports->printReport(CatalogueReport::Fahrtenbuch);
}
void TStammForm::Tankbericht1Click() {
    m_reports->printReport(CatalogueReport::Tankbericht);
}
void TStammForm::Reparaturbericht1Click() {
    m_reports->printReport(CatalogueReport::Reparaturbericht);
}

// --- Search and sort ---------------------------------------------------------

void TStammForm::vehicleListSwitched(const QString& tableName) {
    // An empty name keeps the last known table name for the reports. The window mode is refreshed
    // either way.
    if (!tableName.isEmpty())
        m_currentTableName = tableName;
    showVehicleListMode();
}

QString TStammForm::searchResultText(int vehicles) {
    return SearchCommands::resultText(vehicles);
}

// Result mode means the vehicle table is open and its name equals SearchCommands::Result, compared
// without case. The title is set before the widget check, so it changes even before the result bar
// exists. For example, a result table with 3 records shows resultText(3) and the bar. Otherwise
// the bar is hidden and its text is left unchanged.
void TStammForm::showVehicleListMode() {
    const bool result =
        m_vehicles && m_vehicles->isActive() &&
        m_vehicles->tableName().compare(SearchCommands::Result, Qt::CaseInsensitive) == 0;
    setWindowTitle(result ? QStringLiteral("QV-Pendrova – Suchergebnis")
                          : QStringLiteral("QV-Pendrova"));
    if (!m_resultBar || !m_resultText)
        return;
    if (result)
        m_resultText->setText(searchResultText(m_vehicles->recordCount()));
    m_resultBar->setVisible(result);
}

void TStammForm::TBStandardClick() {
    // The search and sort handlers forward to m_search, created in createParts.
    m_search->showRegister();
}
void TStammForm::TBSFahrerClick() {
    m_search->searchDriver();
}
void TStammForm::SucheeinerFahrgestellnummer1Click() {
    m_search->searchChassisNumber();
}
void TStammForm::Suche1Click() {
    m_search->searchPlate();
}
void TStammForm::ExpertSuche1Click() {
    m_search->detailSearch();
}
void TStammForm::Ordnen1Click() {
    m_search->orderByPlate();
}
void TStammForm::OrdnennachKfzTyp1Click() {
    m_search->orderByMake();
}

// --- Backup ------------------------------------------------------------------

void TStammForm::closeTablesKeepingVehicle() {
    // With a closed or empty table this stores an invalid QVariant. The reopen then skips the
    // locate and stays wherever OpenDataTables leaves the cursor.
    m_vehicleBeforeClose = m_vehicles->isActive() && !m_vehicles->isEmpty()
                               ? m_vehicles->value(QStringLiteral("Index"))
                               : QVariant();
    CloseDataTables();
}

void TStammForm::reopenTablesAtVehicle() {
    // Tables are opened before the locate because locating needs an open vehicle table.
    OpenDataTables();
    if (m_vehicleBeforeClose.isValid())
        m_vehicles->locate(QStringLiteral("Index"), m_vehicleBeforeClose);
}

void TStammForm::setupBackupComponents() {
    m_backup->recoverProgramFolder();
}
void TStammForm::Laden1Click() {
    // The backup handlers forward to m_backup, created in createParts.
    m_backup->restoreFromNetwork();
}
void TStammForm::LadenausDatenpfad1Click() {
    m_backup->restoreFromDataFolder();
}
void TStammForm::Speichern1Click() {
    m_backup->save();
}
void TStammForm::Speichernunter1Click() {
    m_backup->saveAs();
}
void TStammForm::NetzSicherung1Click() {
    m_backup->saveToNetwork();
}
void TStammForm::AlteTabellen1Click() {
    m_backup->takeOverOldTables();
}

// --- Utilities and export ----------------------------------------------------

void TStammForm::showTipOfTheDay() {
    // The utility and export handlers forward to objects created in createParts.
    m_utilities->showTipOfTheDay();
}
void TStammForm::TBEuroClick() {
    m_utilities->showCalculator();
}
void TStammForm::Sonstiges2Click() {
    m_utilities->showInformation();
}
void TStammForm::ExportierenClick() {
    m_export->exportGridInUse();
}

} // namespace qv
