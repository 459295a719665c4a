#pragma once

#include "components/AppSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QWidget;

namespace qv {

class BackupFileCommands;
class CashBookPanel;
class ChartCommands;
class DataSource;
class ReportCommands;
struct EvaluationTotals;
class DBGrid;
class ExportCommands;
class FuelPanel;
class ImportCommands;
class Query;
class RepairPanel;
class SearchCommands;
class Table;
class TPersonForm;
class TQVCalculator;
class TQVInformation;
class TQVModal;
class TQVPath;
class TQVQuery;
class TQVSearch;
class TQVTipOfTheDay;
class TSetupForm;
class TSysopForm;
class UtilityCommands;
class TStammForm;

namespace stammform {
void buildMainMenu(TStammForm& form);
QWidget* buildToolBar(TStammForm& form);
QWidget* buildVehiclePage(TStammForm& form);
QWidget* buildTaxInsurancePage(TStammForm& form);
} // namespace stammform

// The main window: owns every table and query object, shows the vehicle list
// and the current vehicle's records on seven tabs, and carries every command
// of the program as one of its handlers.
//
// The work of each subsystem is done by its part of the window (the panels of
// the evaluation tabs, the search, backup, export, chart, import and utility
// commands), which receives only what it needs; the window builds the parts,
// wires menus and tool bar to its handlers, and each handler of a part is one
// call into it (src/main/widgets/TStammForm_Parts.cpp).
class TStammForm : public QMainWindow {
    Q_OBJECT
public:
    // `programFolder`: the folder of the tables and side files (the
    // executable's folder, or the one given with --folder).
    explicit TStammForm(const QString& programFolder, QWidget* parent = nullptr);
    ~TStammForm() override;

    // The folder of the tables and side files, normalised once (without a
    // trailing separator).
    const QString& programFolder() const { return m_programFolder; }
    // "Master.db" or "Ergebnis.db": what the vehicle list shows.
    const QString& currentTableName() const { return m_currentTableName; }
    void setCurrentTableName(const QString& name) { m_currentTableName = name; }
    // Read at start, written at shut-down; the settings window edits them.
    AppSettings& settings() { return m_settings; }
    const AppSettings& settings() const { return m_settings; }
    // While a vehicle goes to the archive, the deletion asks nothing more.
    bool skipsDeleteConfirmation() const { return m_skipDeleteConfirmation; }
    // The vehicle list shows at least this many rows on the first start.
    static constexpr int FirstStartVehicles = 15;

    // The table and query objects (the design's names are their objectNames).
    Table* vehicles() const { return m_vehicles; }                     // MasterTable
    Table* appointments() const { return m_appointments; }             // TTermine
    Table* persons() const { return m_persons; }                       // TPersonen
    Table* cashBook() const { return m_cashBook; }                     // TKasse
    Table* taxes() const { return m_taxes; }                           // TSteuer
    Table* tripLog() const { return m_tripLog; }                       // TFahrtenbuch
    Table* searchResult() const { return m_searchResult; }             // TErgebnis
    Table* refuellings() const { return m_refuellings; }               // TTanken
    Table* repairs() const { return m_repairs; }                       // TReparaturen
    Query* cashBookEvaluation() const { return m_cashBookEvaluation; } // QKasse
    Query* fuelEvaluation() const { return m_fuelEvaluation; }         // QTanken
    Query* repairEvaluation() const { return m_repairEvaluation; }     // QReparatur
    Query* sortQuery() const { return m_sortQuery; }                   // Suche
    Table* archive() const { return m_archive; }                       // TArchiv
    Table* operators() const { return m_operators; }                   // TSysop
    Table* templates() const { return m_templates; }                   // VorlagenDaten

    // The data sources the data-aware controls bind to.
    DataSource* vehiclesSource() const { return m_vehiclesSource; }         // DSMaster
    DataSource* appointmentsSource() const { return m_appointmentsSource; } // DSTermine
    DataSource* taxesSource() const { return m_taxesSource; }               // DSSteuer
    DataSource* tripLogSource() const { return m_tripLogSource; }           // DSFahrtenbuch
    DataSource* cashBookSource() const { return m_cashBookSource; }         // DSKasse
    DataSource* refuellingsSource() const { return m_refuellingsSource; }   // DSTanken
    DataSource* repairsSource() const { return m_repairsSource; }           // DSReparaturen
    DataSource* personsSource() const { return m_personsSource; }           // DSPersonen
    DataSource* templatesSource() const { return m_templatesSource; }       // DSVorlagen

    // Components
    TQVModal* templateEditor() const { return m_templateEditor; } // QVModal1
    TQVPath& folderChooser() const;
    TQVSearch& quickSearch() const;
    TQVQuery& queryDialog() const;
    TQVCalculator& calculator() const;
    TQVTipOfTheDay& tipOfTheDay() const;
    TQVInformation& information() const;

    // The other windows, made by the start-up after the window.
    void setOtherWindows(TPersonForm* persons, TSetupForm* setup, TSysopForm* sysop);
    TPersonForm* personForm() const;
    TSetupForm* setupForm() const;
    TSysopForm* sysopForm() const;

    // --- Start-up, settings, shut-down (src/main/widgets/TStammForm.cpp) ---
    void FormCreate();
    void FormShow();
    // Asks "Programm beenden ?"; true when the window may close (settings written).
    bool FormClose();
    void SetupComponents();
    void ApplySettings();
    void OpenDataTables();
    void CloseDataTables();
    void PageControl1Change(int index);
    void Beenden1Click();
    void TBHelpClick();
    void Einstellungen1Click();

    // --- Template lists (src/main/widgets/TStammForm_Templates.cpp) ---
    void RefreshChoiceLists();
    void EditTemplateColumn(int position);
    void Fahrzeug2Click();
    void HBArtClick();
    void HBKennzeichnungClick();
    void Modell1Click();
    void TerminArt1Click();
    void HBAnforderungenClick();
    void HBStatusClick();
    void HBZustandClick(); // the condition list: its own column
    void ArtdesEintrages1Click();
    void Treibstoff1Click();
    void ArtderReparatur1Click();

    // --- Vehicle rules, persons, reminders (src/main/widgets/TStammForm_Rules.cpp) ---
    void MasterTableAfterPost();
    void MasterTableBeforeDelete();
    void MasterTableAfterDelete();
    void TBLoeschenClick();
    void Lschen1Click();
    void TPersonenBeforePost();
    void TPersonenBeforeDelete();
    static QString personDeleteQuestion(const QString& displayName, const QStringList& plates);
    static inline const QString ReadOnlyResultHint = QStringLiteral(
        "Das Suchergebnis ist eine Kopie und wird nicht geändert. „Standard“ zeigt wieder alle "
        "Fahrzeuge; dort lassen sie sich bearbeiten.");
    void FahrerMen1Click();
    void TopPanelClick();
    void CheckDueDates();

    // --- Evaluations (the panels of the tabs, the charts and the import) ---
    void TBTankenExecClick();
    void TBTankenNormalClick();
    void TBQTankenClick();
    void TBReparaturenAusfuehrenClick();
    void TBReparaturNormalClick();
    void RBKomplettClick();
    void RBZeitraumReparaturClick();
    void TBKasseAusfuehrenClick();
    void TBKasseBearbeitenClick();
    void RBZeitraumClick();
    void RBNichtsClick();
    void DBGKasseEnter();
    void DiagrammeClick();
    void TankabrechnungClick();

    // --- Search and sort ---
    void TBStandardClick();
    void TBSFahrerClick();
    void SucheeinerFahrgestellnummer1Click();
    void Suche1Click();
    void ExpertSuche1Click();
    void Ordnen1Click();
    void OrdnennachKfzTyp1Click();
    // Caption and bar tell whether the list shows the register or a result.
    void showVehicleListMode();
    static QString searchResultText(int vehicles);

    // --- Backup ---
    // Undoes a restore that a crash interrupted; before any table opens.
    void setupBackupComponents();
    void Laden1Click();
    void LadenausDatenpfad1Click();
    void Speichern1Click();
    void Speichernunter1Click();
    void NetzSicherung1Click();
    void AlteTabellen1Click();

    // --- Reports and table print ---
    void AktuelleFahrzeugliste1Click();
    void Druckeinrichtung1Click();
    void Personenliste1Click();
    void Personendetail1Click();
    void Details1Click();
    void Liste1Click();
    void Termine2Click();
    void Ausgaben2Click();
    void Fahrtenbuch1Click();
    void Tankbericht1Click();
    void Reparaturbericht1Click();

    // --- Utilities and export ---
    void showTipOfTheDay();
    void TBEuroClick();
    void Sonstiges2Click();
    void ExportierenClick();

    // --- Edits not yet saved (src/main/widgets/TStammForm_PendingEdits.cpp) ---
    // Whether a record of the window's tables (or a grid cell being typed)
    // holds a change not yet saved.
    bool hasPendingEdits();
    // Saves every pending change before a command closes or switches the
    // tables. A refusal is shown; false when a change stays unsaved.
    bool PostPendingEdits();
    // Before the window closes or the tables are replaced: asks
    // "Änderungen speichern?" (Ja / Nein / Abbrechen) when something is
    // pending. True when the command may go on (saved or dropped).
    bool AskToSavePendingEdits();
    static inline const QString SaveChangesQuestion = QStringLiteral("Änderungen speichern?");

    // Runs a handler the way the program runs every command: an engine error
    // is shown in a message box, a silent cancel shows nothing.
    void runGuarded(const std::function<void()>& handler);

signals:
    // Emitted after FormShow's steps ran (tests and the smoke test wait for it).
    void shown();
    // Emitted by ApplySettings where the table print takes over its settings
    // (printer dialog, lines, line length).
    void settingsApplied();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend void stammform::buildMainMenu(TStammForm& form);
    friend QWidget* stammform::buildToolBar(TStammForm& form);
    friend QWidget* stammform::buildVehiclePage(TStammForm& form);
    friend QWidget* stammform::buildTaxInsurancePage(TStammForm& form);

    QString m_programFolder;
    QString m_currentTableName;
    AppSettings m_settings;
    bool m_skipDeleteConfirmation = false;

    // The sixteen table and query objects, in the order start-up points them
    // at the program folder.
    Table* m_vehicles = nullptr;
    Table* m_appointments = nullptr;
    Table* m_persons = nullptr;
    Table* m_cashBook = nullptr;
    Table* m_taxes = nullptr;
    Table* m_tripLog = nullptr;
    Table* m_searchResult = nullptr;
    Table* m_refuellings = nullptr;
    Table* m_repairs = nullptr;
    Query* m_cashBookEvaluation = nullptr;
    Query* m_fuelEvaluation = nullptr;
    Query* m_repairEvaluation = nullptr;
    Query* m_sortQuery = nullptr;
    Table* m_archive = nullptr;
    Table* m_operators = nullptr;
    Table* m_templates = nullptr;

    // Data sources the controls bind to.
    DataSource* m_vehiclesSource = nullptr;
    DataSource* m_appointmentsSource = nullptr;
    DataSource* m_taxesSource = nullptr;
    DataSource* m_cashBookSource = nullptr;
    DataSource* m_tripLogSource = nullptr;
    DataSource* m_refuellingsSource = nullptr;
    DataSource* m_repairsSource = nullptr;
    DataSource* m_personsSource = nullptr;
    DataSource* m_templatesSource = nullptr;

    TQVModal* m_templateEditor = nullptr;
    QPointer<TPersonForm> m_personForm;
    QPointer<TSetupForm> m_setupForm;
    QPointer<TSysopForm> m_sysopForm;

    // Controls (their objectNames are the design's names).
    QWidget* m_toolBar = nullptr;              // TopPanel
    QWidget* m_upperPart = nullptr;            // POben
    QSplitter* m_tabsAndReminders = nullptr;   // VerticalSplitter
    QSplitter* m_upperPartAndList = nullptr;   // HorizontalSplitter
    QTabWidget* m_tabs = nullptr;              // PageControl1
    QTextEdit* m_remindersThisMonth = nullptr; // RichEdit1 "Termine diesen Monat"
    QTextEdit* m_remindersNextMonth = nullptr; // RichEdit2 "Termine nächsten Monat"
    DBGrid* m_vehicleGrid = nullptr;           // DBGMaster
    DBGrid* m_appointmentGrid = nullptr;       // DBGTermine
    DBGrid* m_cashBookGrid = nullptr;          // DBGKasse
    DBGrid* m_tripLogGrid = nullptr;           // DBGFahrtenbuch
    DBGrid* m_refuellingGrid = nullptr;        // DBGTanken
    DBGrid* m_repairGrid = nullptr;            // DBGReparaturen
    // The bar above the vehicle list while it shows a search result.
    QWidget* m_resultBar = nullptr;                // PSuchergebnis
    QLabel* m_resultText = nullptr;                // LSuchergebnis
    QToolButton* m_resultStandardButton = nullptr; // TBSuchergebnisStandard
    QLabel* m_freeField1Caption = nullptr;         // LSonstiges1, the free field 1 ("Own1")
    QLabel* m_freeField2Caption = nullptr;         // LSonstiges2

    // Menu entries the tab switch enables or disables ("Drucken").
    QAction* m_taxDetailsReport = nullptr;   // "Steuern/Versicherung" > "Details"
    QAction* m_taxListReport = nullptr;      // "Steuern/Versicherung" > "Liste"
    QAction* m_appointmentsReport = nullptr; // "Termine"
    QAction* m_cashBookReport = nullptr;     // "Ausgaben"
    QAction* m_tripLogReport = nullptr;      // "Fahrtenbuch"
    QAction* m_fuelReport = nullptr;         // "Tankbericht"
    QAction* m_repairReport = nullptr;       // "Reparaturbericht"

    void buildWindow();
    void createParts();
    void createReportCommands();
    EvaluationTotals evaluationTotals() const;
    void buildEvaluationPanels();
    // The plate of the current vehicle; empty while the list shows none.
    QString currentPlate() const;
    // Closing and opening the tables around a backup or take-over; the
    // vehicle that was current is current again afterwards.
    void closeTablesKeepingVehicle();
    void reopenTablesAtVehicle();
    void vehicleListSwitched(const QString& tableName);
    QWidget* buildVehicleListArea();
    void createDataObjects();
    void setDataFolders();
    void placeWindow();
    void placeOnFirstStart();
    std::optional<QString> chooseFolder();
    QString firstClosedWorkingTable() const;
    bool m_shownOnce = false;
    QPointer<QWidget> m_helpWindow;
    QPointer<QWidget> m_startScreen;
    QVariant m_vehicleBeforeClose;

    // The parts of the window (children of it, or owned here).
    CashBookPanel* m_cashBookPanel = nullptr;
    FuelPanel* m_fuelPanel = nullptr;
    RepairPanel* m_repairPanel = nullptr;
    std::unique_ptr<SearchCommands> m_search;
    std::unique_ptr<BackupFileCommands> m_backup;
    std::unique_ptr<UtilityCommands> m_utilities;
    std::unique_ptr<ExportCommands> m_export;
    std::unique_ptr<ChartCommands> m_charts;
    std::unique_ptr<ImportCommands> m_import;
    std::unique_ptr<ReportCommands> m_reports;
};

} // namespace qv
