#pragma once

#include "reports/ReportCatalogue.h"
#include "reports/TQVPrintData.h"

#include <QString>
#include <functional>

class QWidget;

namespace qv {

struct AppSettings;
class DataSource;

// The data sources of the main window the reports print.
struct ReportSources {
    DataSource& master;
    DataSource& personen;
    DataSource& steuer;
    DataSource& termine;
    DataSource& kasse;
    DataSource& fahrtenbuch;
    DataSource& tanken;
    DataSource& reparaturen;
    // The table the vehicle list shows now: "Master.db" or "Ergebnis.db".
    std::function<QString()> currentTableName;
};

// The captions of the evaluation tabs' total labels, as they stand.
struct EvaluationTotals {
    QString kasseBetrag;
    QString tankDurchschnitt;
    QString reparaturKosten;
    QString reparaturTage;
};

// The commands of the menu "Drucken", "Druckeinrichtung" and the tool-bar
// button `TBDrucken`: the nine fixed reports and the table print.
class ReportCommands {
public:
    ReportCommands(ReportSources sources, std::function<EvaluationTotals()> totals,
                   const AppSettings& settings, QWidget* parent, const QString& programFolder);
    ~ReportCommands();
    ReportCommands(const ReportCommands&) = delete;
    ReportCommands& operator=(const ReportCommands&) = delete;

    // Takes over the table print's settings that may change while the
    // program runs (lines, line length, printer dialog); the orientation
    // stays as read at start.
    void applySettings();

    void printReport(CatalogueReport report);
    void printVehicleList(); // "Aktuelle Fahrzeugliste", TBDrucken
    void setUpVehicleList(); // "Druckeinrichtung"

    TQVPrintData& QVPrintData1() { return m_printData; }

private:
    DataSource& sourceOf(CatalogueReport report) const;

    ReportSources m_sources;
    std::function<EvaluationTotals()> m_totals;
    const AppSettings& m_settings;
    QWidget* m_parent;
    TQVPrintData m_printData;
};

} // namespace qv
