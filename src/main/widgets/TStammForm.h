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

    // Process-wide values
    QString ProgramFolder;    // without trailing separator
    QString DataPath;         // "Datenpfad": standard backup folder
    QString NetPath;          // "Netzpfad": network backup folder
    QString CurrentTableName; // "Master.db" or "Ergebnis.db"
    AppSettings Settings;     // read at start, written at shut-down
    bool SkipDeleteConfirmation = false;
    // The vehicle list shows at least this many rows on the first start.
    static constexpr int FirstStartVehicles = 15;

    // The sixteen table and query objects, in the order start-up points them
    // at the program folder.
    Table* MasterTable = nullptr;
    Table* TTermine = nullptr;
    Table* TPersonen = nullptr;
    Table* TKasse = nullptr;
    Table* TSteuer = nullptr;
    Table* TFahrtenbuch = nullptr;
    Table* TErgebnis = nullptr;
    Table* TTanken = nullptr;
    Table* TReparaturen = nullptr;
    Query* QKasse = nullptr;
    Query* QTanken = nullptr;
    Query* QReparatur = nullptr;
    Query* Suche = nullptr;
    Table* TArchiv = nullptr;
    Table* TSysop = nullptr;
    Table* VorlagenDaten = nullptr;

    // Data sources the controls and reports bind to.
    DataSource* DSMaster = nullptr;
    DataSource* DSTermine = nullptr;
    DataSource* DSSteuer = nullptr;
    DataSource* DSKasse = nullptr;
    DataSource* DSFahrtenbuch = nullptr;
    DataSource* DSTanken = nullptr;
    DataSource* DSReparaturen = nullptr;
    DataSource* DSPersonen = nullptr;
    DataSource* DSVorlagen = nullptr;

    // Components
    TQVModal* QVModal1 = nullptr;
    TQVPath& folderChooser() const;
    TQVSearch& quickSearch() const;
    TQVQuery& queryDialog() const;
    TQVCalculator& calculator() const;
    TQVTipOfTheDay& tipOfTheDay() const;
    TQVInformation& information() const;

    // The other windows made at start (set by the start-up after creation).
    QPointer<TPersonForm> PersonForm;
    QPointer<TSetupForm> SetupForm;
    QPointer<TSysopForm> SysopForm;

    // Controls named by the design (objectName = member name).
    QWidget* TopPanel = nullptr;
    QWidget* POben = nullptr;
    QSplitter* VerticalSplitter = nullptr;   // tabs | reminder boxes
    QSplitter* HorizontalSplitter = nullptr; // upper part / vehicle grid
    QTabWidget* PageControl1 = nullptr;
    QTextEdit* RichEdit1 = nullptr; // "Termine diesen Monat"
    QTextEdit* RichEdit2 = nullptr; // "Termine nächsten Monat"
    DBGrid* DBGMaster = nullptr;
    DBGrid* DBGTermine = nullptr;
    DBGrid* DBGKasse = nullptr;
    DBGrid* DBGFahrtenbuch = nullptr;
    DBGrid* DBGTanken = nullptr;
    DBGrid* DBGReparaturen = nullptr;
    // The bar above the vehicle list while it shows a search result.
    QWidget* PSuchergebnis = nullptr;
    QLabel* LSuchergebnis = nullptr;
    QToolButton* TBSuchergebnisStandard = nullptr;
    QLabel* LSonstiges1 = nullptr; // caption of the free field 1 ("Own1")
    QLabel* LSonstiges2 = nullptr;

    // Menu entries the handlers enable or disable ("Drucken").
    QAction* Details1 = nullptr;     // "Steuern/Versicherung" > "Details"
    QAction* Liste1 = nullptr;       // "Steuern/Versicherung" > "Liste"
    QAction* Termine2 = nullptr;     // "Termine"
    QAction* Ausgaben2 = nullptr;    // "Ausgaben"
    QAction* Fahrtenbuch1 = nullptr; // "Fahrtenbuch"
    QAction* Tankbericht1 = nullptr; // "Tankbericht"
    QAction* Reparaturbericht1 = nullptr;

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

    // --- Reports and table print (src/main/widgets/TStammForm_Placeholders.cpp) ---
    void setupReportComponents();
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
    void buildWindow();
    void createParts();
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
};

} // namespace qv
