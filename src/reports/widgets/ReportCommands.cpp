/*
 * Carries out the report menu commands over the main window's data sources. A catalogue report
 * gets its data source from sourceOf and its summary captions from the totals callback at the
 * moment it prints. The vehicle-list print goes through one TQVPrintData whose paths and
 * orientation are set once in the constructor; applySettings refreshes its lines and
 * printer-dialog flag. The preview setting decides for both kinds whether they preview or print.
 */
#include "reports/widgets/ReportCommands.h"

#include "components/AppSettings.h"
#include "components/SettingsStore.h"
#include "components/widgets/DialogService.h"
#include "reports/widgets/TQVPrintDataDialog.h"
#include "store/DataSource.h"

#include <QDir>

namespace qv {

ReportCommands::ReportCommands(ReportSources sources, std::function<EvaluationTotals()> totals,
                               const AppSettings& settings, QWidget* parent,
                               const QString& programFolder)
    : m_sources(std::move(sources)), m_totals(std::move(totals)), m_settings(settings),
      m_parent(parent) {
    m_printData.LanguageCodeLetter = QStringLiteral("D");
    m_printData.Path = programFolder;
    m_printData.RegPath = SettingsStore::ProgramKey;
    // The tables the vehicle list shows live in the program folder; the
    // print reads them there, so that paper and screen agree.
    m_printData.TablePath = programFolder;
    m_printData.HelpPath = QDir(programFolder).filePath(QStringLiteral("language"));
    m_printData.Orientation =
        settings.drPortrait ? TPrinterOrientation::poPortrait : TPrinterOrientation::poLandscape;
    // m_settings is a reference, so this and every later applySettings call read the settings'
    // current values.
    applySettings();
}

ReportCommands::~ReportCommands() = default;

void ReportCommands::applySettings() {
    m_printData.Linie = m_settings.linien;
    m_printData.LinieLaenge = m_settings.linienlaenge;
    m_printData.PrintDialog = m_settings.druckSetup;
}

DataSource& ReportCommands::sourceOf(CatalogueReport report) const {
    // Each report picks the source its form reads; the shared return after the switch makes master
    // the source for any report not named here.
    switch (report) {
    case CatalogueReport::Personenliste:
    case CatalogueReport::Personendetail:
        return m_sources.personen;
    case CatalogueReport::SteuerDetails:
    case CatalogueReport::SteuerListe:
        return m_sources.steuer;
    case CatalogueReport::Termine:
        return m_sources.termine;
    case CatalogueReport::Ausgaben:
        return m_sources.kasse;
    case CatalogueReport::Fahrtenbuch:
        return m_sources.fahrtenbuch;
    case CatalogueReport::Tankbericht:
        return m_sources.tanken;
    case CatalogueReport::Reparaturbericht:
        return m_sources.reparaturen;
    }
    return m_sources.master;
}

void ReportCommands::printReport(CatalogueReport report) {
    // Without a totals callback every summary text stays empty.
    const EvaluationTotals totals = m_totals ? m_totals() : EvaluationTotals{};
    SummaryTexts summary;
    if (report == CatalogueReport::Ausgaben)
        summary.betrag = totals.kasseBetrag;
    else if (report == CatalogueReport::Tankbericht)
        summary.betrag = totals.tankDurchschnitt;
    else if (report == CatalogueReport::Reparaturbericht)
        summary = {totals.reparaturKosten, totals.reparaturTage};
    DataSource& source = sourceOf(report);
    CatalogueReportForm form(report, &source, summary);
    // A detail report is prepared over its source's data set only when the source has one;
    // otherwise it prints unprepared.
    if (form.isDetailReport() && source.dataSet())
        form.Vorbereiten(*source.dataSet());
    if (m_settings.preview)
        form.report().Preview();
    else
        form.report().Print();
}

void ReportCommands::printVehicleList() {
    m_printData.Print = m_settings.preview ? TQVPrintData::PrintMode::TQVPreview
                                           : TQVPrintData::PrintMode::TQVPrint;
    // Without a table-name callback the master table is printed.
    m_printData.Table =
        m_sources.currentTableName ? m_sources.currentTableName() : QStringLiteral("Master.db");
    m_printData.PrintTable();
}

void ReportCommands::setUpVehicleList() {
    // Refreshes the shared set-up from the store so the dialog starts from what is saved.
    m_printData.readSetup();
    TQVPrintDataDialog dialog(m_printData, DialogService::instance(), m_parent);
    dialog.showColumns(TQVPrintData::columns());
    if (dialog.exec() != QDialog::Accepted)
        return; // the user cancelled: the stored set-up stays as it was
    // The accepted columns go into the shared set-up before writing, so the next print uses them
    // even when saving fails.
    TQVPrintData::columns() = dialog.accepted();
    if (!m_printData.writeSetup())
        DialogService::instance().error(
            QStringLiteral("Die Druckeinrichtung konnte nicht gespeichert werden."), m_parent);
}

} // namespace qv
