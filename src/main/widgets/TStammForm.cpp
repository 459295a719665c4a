// The main window's start-up, settings and shut-down: its table objects and
// their links, FormCreate/FormShow/FormClose, the component set-up, the tab
// switch and help.
#include "main/widgets/TStammForm.h"

#include "backup/widgets/BackupFileCommands.h"
#include "components/Clock.h"
#include "components/SettingsStore.h"
#include "components/widgets/DBGrid.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/ExportCommands.h"
#include "components/widgets/TQVModal.h"
#include "components/widgets/TQVPath.h"
#include "components/widgets/UtilityCommands.h"
#include "evaluations/widgets/ChartCommands.h"
#include "evaluations/widgets/ImportCommands.h"
#include "main/TripTime.h"
#include "main/widgets/HelpWindow.h"
#include "main/widgets/StartScreen.h"
#include "main/widgets/TPersonForm.h"
#include "main/widgets/TSetupForm.h"
#include "main/widgets/TSysopForm.h"
#include "reports/widgets/ReportCommands.h"
#include "search/widgets/SearchCommands.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace qv {

namespace {

// Together with the date below, given to the start screen in SetupComponents.
const QString StartScreenVersion = QStringLiteral("1.00.0127");
const QString StartScreenDate = QStringLiteral("23.08.1999");
// How long FormShow keeps the start screen up, in milliseconds.
constexpr int StartScreenMs = 1500;

// Every field the window binds to: a result table without them (a query that
// did not select the vehicle fields) is refused when the vehicle list opens it.
const QStringList VehicleFields{
    QStringLiteral("Index"),       QStringLiteral("Kennzeichen"),   QStringLiteral("Marke"),
    QStringLiteral("Modell"),      QStringLiteral("Kennzeichnung"), QStringLiteral("Status"),
    QStringLiteral("Fahrgestell"), QStringLiteral("Fahrer"),        QStringLiteral("Zustand"),
    QStringLiteral("Bereifung"),   QStringLiteral("Klasse"),        QStringLiteral("Weitere1"),
    QStringLiteral("Weitere2"),    QStringLiteral("Sonstiges1"),    QStringLiteral("Sonstiges2"),
    QStringLiteral("Personen"),    QStringLiteral("Schwertrans"),   QStringLiteral("Hubraum"),
    QStringLiteral("Treibstoff"),  QStringLiteral("Leistung"),      QStringLiteral("Erstzulassung"),
    QStringLiteral("Besitz"),      QStringLiteral("Bemerkungen")};

// A caption the user chose may be long: it wraps onto a second line within a
// width that leaves both columns of the vehicle form their room; what does
// not fit into two lines is cut with "…" and shown whole as the tool tip.
constexpr int FreeFieldCaptionWidth = 130;
constexpr int FreeFieldCaptionLines = 2;

// A null label is ignored. The full caption is kept if it wraps within 130 px and two lines;
// otherwise it is elided to 260 px, then 250, 240 and so on, until the elided text fits or the
// width reaches 0. The tool tip holds the full caption only when the text was shortened and is
// cleared otherwise, so an earlier tip does not linger.
void showFreeFieldCaption(QLabel* label, const QString& caption) {
    if (!label)
        return;
    label->setWordWrap(true);
    label->setMaximumWidth(FreeFieldCaptionWidth);
    const QFontMetrics metrics = label->fontMetrics();
    auto fits = [&](const QString& text) {
        // The height of 100000 leaves the rectangle practically unbounded, so the result measures
        // every wrapped line.
        const QRect needed = metrics.boundingRect(QRect(0, 0, FreeFieldCaptionWidth, 100000),
                                                  Qt::TextWordWrap, text);
        return needed.width() <= FreeFieldCaptionWidth &&
               needed.height() <= FreeFieldCaptionLines * metrics.lineSpacing();
    };
    QString shown = caption;
    for (int width = FreeFieldCaptionLines * FreeFieldCaptionWidth; !fits(shown) && width > 0;
         width -= 10)
        shown = metrics.elidedText(caption, Qt::ElideRight, width);
    label->setText(shown);
    label->setToolTip(shown == caption ? QString() : caption);
}

// Swallows the tool tips of the window's widgets while the setting "Hints" is off.
class HintFilter : public QObject {
public:
    // Parented to the form, so it is deleted with the window.
    HintFilter(TStammForm* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event other than a tool tip passes, and tool tips pass as well while hints are on.
        if (event->type() != QEvent::ToolTip || m_form->settings().hints)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Installed on the application, the filter sees every object's events; it eats the tool
        // tip only for widgets inside the main window, so other top-level windows keep theirs.
        return widget && widget->window() == m_form;
    }

private:
    TStammForm* m_form;
};

} // namespace

// The data objects, widgets and parts exist before FormCreate, which places the window by the
// vehicle grid, tool bar and splitters and fills the caption labels.
TStammForm::TStammForm(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("StammForm"));
    setWindowTitle(QStringLiteral("QV-Pendrova"));
    // The one form of the folder every part and data set is given.
    m_programFolder = normalizeProgramFolder(QDir::cleanPath(programFolder));
    createDataObjects();
    buildWindow();
    createParts();
    qApp->installEventFilter(new HintFilter(this));
    FormCreate();
}

TStammForm::~TStammForm() {
    if (m_helpWindow)
        delete m_helpWindow.data();
}

// The parts are complete types here, where the window is destroyed.

void TStammForm::setOtherWindows(TPersonForm* persons, TSetupForm* setup, TSysopForm* sysop) {
    // These windows are not owned here and may be null; each use checks for that.
    m_personForm = persons;
    m_setupForm = setup;
    m_sysopForm = sysop;
    // Each takeover in the settings window then reapplies the settings to this window.
    if (setup)
        connect(setup, &TSetupForm::settingsChanged, this, [this] { ApplySettings(); });
}

TPersonForm* TStammForm::personForm() const {
    return m_personForm;
}
TSetupForm* TStammForm::setupForm() const {
    return m_setupForm;
}
TSysopForm* TStammForm::sysopForm() const {
    return m_sysopForm;
}

void TStammForm::createDataObjects() {
    // Every table is parented to the window; the index field list is empty unless given.
    auto table = [this](const char* name, const QStringList& index = {}) {
        auto* t = new Table(this);
        t->setObjectName(QLatin1String(name));
        t->setIndexFieldNames(index);
        return t;
    };
    auto query = [this](const char* name) {
        auto* q = new Query(this);
        q->setObjectName(QLatin1String(name));
        return q;
    };
    m_vehicles = table("MasterTable");
    m_vehicles->setTableName(QStringLiteral("Master.db"));
    m_vehicles->setRequiredFieldNames(VehicleFields);
    m_appointments = table("TTermine", {QStringLiteral("Fahrzeug")});
    m_appointments->setTableName(QStringLiteral("Termine.DB"));
    m_persons = table("TPersonen");
    m_persons->setTableName(QStringLiteral("Personen.db"));
    m_cashBook = table("TKasse", {QStringLiteral("Nummer"), QStringLiteral("Fahrzeug")});
    m_cashBook->setTableName(QStringLiteral("Kasse.db"));
    m_taxes = table("TSteuer", {QStringLiteral("Kennzeichen")});
    m_taxes->setTableName(QStringLiteral("Steuer.db"));
    m_tripLog = table("TFahrtenbuch", {QStringLiteral("Fahrzeug")});
    m_tripLog->setTableName(QStringLiteral("Fahrtenbuch.db"));
    m_searchResult = table("TErgebnis");
    m_searchResult->setTableName(QStringLiteral("Ergebnis.db"));
    m_refuellings = table("TTanken", {QStringLiteral("Kennzeichen")});
    m_refuellings->setTableName(QStringLiteral("Tanken.db"));
    m_repairs = table("TReparaturen", {QStringLiteral("Kennzeichen")});
    m_repairs->setTableName(QStringLiteral("Reparatur.db"));
    m_cashBookEvaluation = query("QKasse");
    m_fuelEvaluation = query("QTanken");
    m_repairEvaluation = query("QReparatur");
    m_sortQuery = query("Suche");
    m_archive = table("TArchiv");
    m_archive->setTableName(QStringLiteral("Archiv.db"));
    m_operators = table("TSysop");
    m_operators->setTableName(QStringLiteral("xy.db"));
    m_templates = table("VorlagenDaten");
    m_templates->setTableName(QStringLiteral("Vorlagen.DB"));

    // Five tables are linked to the vehicle table by Kennzeichen; the cash book uses Index and
    // Kennzeichen together.
    const QStringList plate{QStringLiteral("Kennzeichen")};
    m_appointments->setMasterLink(m_vehicles, plate);
    m_taxes->setMasterLink(m_vehicles, plate);
    m_tripLog->setMasterLink(m_vehicles, plate);
    m_refuellings->setMasterLink(m_vehicles, plate);
    m_repairs->setMasterLink(m_vehicles, plate);
    m_cashBook->setMasterLink(m_vehicles, {QStringLiteral("Index"), QStringLiteral("Kennzeichen")});

    // The event handlers ignore the DataSet argument and call member functions that work on the
    // members directly.
    m_vehicles->afterPost = [this](DataSet&) {
        MasterTableAfterPost();
    };
    m_vehicles->beforeDelete = [this](DataSet&) {
        MasterTableBeforeDelete();
    };
    m_vehicles->afterDelete = [this](DataSet&) {
        MasterTableAfterDelete();
    };
    m_persons->beforePost = [this](DataSet&) {
        TPersonenBeforePost();
    };
    // The lambda captures the field name by value, since the loop variable ends with each pass;
    // each check reports its own field and hands checkTripTime the stored value as text.
    for (const QString& time : {QStringLiteral("Abfahrt Zeit"), QStringLiteral("Ankunft Zeit")}) {
        m_tripLog->setFieldCheck(
            time, [time](const QVariant& stored) { checkTripTime(time, stored.toString()); });
    }
    m_persons->beforeDelete = [this](DataSet&) {
        TPersonenBeforeDelete();
    };
    // A repair or refuelling is dated today unless the user types another day; the period
    // evaluation of the repairs reads this date.
    m_repairs->onNewRecord = [](DataSet& repair) {
        repair.setValue(QStringLiteral("Datum"), Clock::today());
    };
    m_refuellings->onNewRecord = [](DataSet& refuelling) {
        refuelling.setValue(QStringLiteral("Datum"), Clock::today());
    };

    // Each data source is parented to the window and wraps the given data set.
    auto source = [this](const char* name, DataSet* dataSet) {
        auto* s = new DataSource(dataSet, this);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    m_vehiclesSource = source("DSMaster", m_vehicles);
    m_appointmentsSource = source("DSTermine", m_appointments);
    m_taxesSource = source("DSSteuer", m_taxes);
    m_cashBookSource = source("DSKasse", m_cashBook);
    m_tripLogSource = source("DSFahrtenbuch", m_tripLog);
    m_refuellingsSource = source("DSTanken", m_refuellings);
    m_repairsSource = source("DSReparaturen", m_repairs);
    m_personsSource = source("DSPersonen", m_persons);
    m_templatesSource = source("DSVorlagen", m_templates);

    m_templateEditor = new TQVModal(this);
    m_templateEditor->setObjectName(QStringLiteral("QVModal1"));
    m_templateEditor->setSingle(TQVModal::Yes);
    m_templateEditor->setLanguageCodeLetter(TQVComponent::German);
    m_templateEditor->setCaptionBeginColor(Qt::black);
    m_templateEditor->setCaptionEndColor(QColor(0x80, 0x00, 0x80));
}

// EngineError and any std::exception are shown with their message, what() read as local 8-bit
// text; Abort ends the handler silently. Anything else propagates to the caller.
void TStammForm::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EngineError& e) {
        DialogService::instance().error(e.message(), this);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        DialogService::instance().error(QString::fromLocal8Bit(e.what()), this);
    }
}

// Start-up -------------------------------------------------------------------

void TStammForm::FormCreate() {
    // The settings are read first because placeWindow and SetupComponents both use them;
    // ApplySettings runs last, after the tables are opened.
    SettingsStore store;
    store.open(SettingsStore::ProgramKey);
    m_settings.read(store, m_programFolder);
    store.close();
    placeWindow();
    SetupComponents();
    ApplySettings();
}

void TStammForm::placeWindow() {
    // windowStored chooses between the stored geometry and a computed first-start size.
    if (m_settings.windowStored) {
        move(m_settings.fensterLeft, m_settings.fensterTop);
        resize(m_settings.fensterWidth, m_settings.fensterHeight);
    } else {
        placeOnFirstStart();
    }
    // Applied in both cases; when no state is derived from fensterStatus, the window state is left
    // alone.
    if (auto state = windowStateFromFensterStatus(m_settings.fensterStatus))
        setWindowState(*state);
}

// No place stored yet: the window opens large enough for the whole vehicle
// form above and at least FirstStartVehicles rows of the list below,
// centred; a screen too small for that gets it maximised.
void TStammForm::placeOnFirstStart() {
    // Found by object name; without it, a form of 700 by 420 px is assumed.
    auto* fields = findChild<QScrollArea*>(QStringLiteral("SBAllgemein"));
    QWidget* form = fields ? fields->widget() : nullptr;
    // The fields at their natural width; in height the remarks may stay short.
    const int formWidth = form ? form->sizeHint().width() : 700;
    const int formHeight = form ? form->minimumSizeHint().height() : 420;
    const int tabChrome = 110; // tab bar, navigator, margins
    // Stored pane sizes are only ever raised: a form 420 px high makes tabelle1 at least 530, one
    // 700 px wide makes tabelle2 at least 740.
    m_settings.tabelle1 = std::max(m_settings.tabelle1, formHeight + tabChrome);
    m_settings.tabelle2 = std::max(m_settings.tabelle2, formWidth + 40);

    // The list's height is its header, FirstStartVehicles rows, both frame edges and 4 px.
    const int rowHeight = m_vehicleGrid->verticalHeader()->defaultSectionSize();
    const int list = m_vehicleGrid->horizontalHeader()->sizeHint().height() +
                     FirstStartVehicles * rowHeight + 2 * m_vehicleGrid->frameWidth() + 4;
    const int height = menuBar()->sizeHint().height() + m_toolBar->sizeHint().height() +
                       m_settings.tabelle1 + m_upperPartAndList->handleWidth() + list +
                       statusBar()->sizeHint().height() + 8;
    // The 320 px beyond the tab pane and handle are the room given to the right-hand pane.
    const int width = m_settings.tabelle2 + m_tabsAndReminders->handleWidth() + 320;
    const QSize wanted(width, height);

    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the available area equals the wanted size, so the size check passes
    // and the window opens near the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), wanted);
    const int frameAllowance = 40; // title bar and borders drawn by the window manager
    // The window manager's allowance is added to the height only; the width must fit as is.
    if (wanted.width() > available.width() ||
        wanted.height() + frameAllowance > available.height()) {
        resize(available.size());
        setWindowState(Qt::WindowMaximized);
        return;
    }
    resize(wanted);
    // Centres the window, frame allowance included, so that the title bar stays on the screen.
    move(available.center() - QPoint(width / 2, (height + frameAllowance) / 2));
}

void TStammForm::setDataFolders() {
    for (DataSet* ds : std::initializer_list<DataSet*>{
             m_vehicles, m_appointments, m_persons, m_cashBook, m_taxes, m_tripLog, m_searchResult,
             m_refuellings, m_repairs, m_cashBookEvaluation, m_fuelEvaluation, m_repairEvaluation,
             m_sortQuery, m_archive, m_operators, m_templates}) {
        // Only closed data sets get the folder; any already open keeps its own.
        if (ds && !ds->isActive())
            ds->setFolder(m_programFolder);
    }
}

void TStammForm::SetupComponents() {
    m_templateEditor->setPath(m_programFolder);
    m_templateEditor->setTable(QStringLiteral("Vorlagen.db"));
    // Created on the first call only; a later call reuses the existing start screen.
    if (!m_startScreen) {
        auto* screen = new StartScreen(this);
        screen->version = StartScreenVersion;
        screen->releaseDate = StartScreenDate;
        screen->picturePath = m_programFolder + QStringLiteral("/test.bmp");
        m_startScreen = screen;
    }
    // The backup components exist before the tables open, since a failure below hands over to
    // m_backup.
    setupBackupComponents();
    setDataFolders();
    try {
        // If the last backup is accepted, nothing more happens here. Otherwise the user may choose
        // a folder; the tables are opened a second time and any error then is dropped, so start-up
        // goes on with whatever tables opened.
        OpenDataTables();
    } catch (const EngineError& e) {
        // A table that cannot be read: say which, and offer the last backup;
        // then the user may name the folder of the backup archive. Start-up
        // goes on either way.
        if (m_backup->offerLastBackup(firstClosedWorkingTable(), e.message()))
            return;
        if (std::optional<QString> folder = chooseFolder()) {
            m_settings.dataPath = *folder;
            setDataFolders();
            try {
                OpenDataTables();
            } catch (const EngineError&) {
            }
        }
    }
}

// The folder chooser component of the window.
std::optional<QString> TStammForm::chooseFolder() {
    TQVPath& chooser = folderChooser();
    if (!chooser.Execute())
        return std::nullopt;
    return chooser.path();
}

// The working tables open in a fixed order: the first one still closed is the
// one that failed.
QString TStammForm::firstClosedWorkingTable() const {
    // The same order as OpenDataTables: opening stops at the first throw, so the first closed
    // table is the one that failed; all open gives an empty name.
    for (const Table* t : {m_vehicles, m_persons, m_appointments, m_cashBook, m_taxes, m_tripLog,
                           m_repairs, m_templates, m_refuellings}) {
        if (t && !t->isActive())
            return t->tableName();
    }
    return {};
}

void TStammForm::OpenDataTables() {
    // Only these nine tables open here; the search result, archive, operators and the queries are
    // left closed. Keep this order in step with firstClosedWorkingTable.
    for (Table* t : {m_vehicles, m_persons, m_appointments, m_cashBook, m_taxes, m_tripLog,
                     m_repairs, m_templates, m_refuellings}) {
        if (t)
            t->open();
    }
}

void TStammForm::CloseDataTables() {
    // Closes all sixteen data sets, the queries included.
    for (DataSet* ds : std::initializer_list<DataSet*>{
             m_vehicles, m_appointments, m_persons, m_cashBook, m_taxes, m_tripLog, m_searchResult,
             m_refuellings, m_repairs, m_cashBookEvaluation, m_fuelEvaluation, m_repairEvaluation,
             m_sortQuery, m_archive, m_operators, m_templates}) {
        if (ds)
            ds->close();
    }
}

void TStammForm::ApplySettings() {
    showFreeFieldCaption(m_freeField1Caption, m_settings.own1);
    showFreeFieldCaption(m_freeField2Caption, m_settings.own2);
    // Emitted after the captions and before the splitter sizes are set.
    emit settingsApplied();
    // Hints: the window's tool tips are filtered while the setting is off.
    if (m_tabsAndReminders) {
        // The total is at least tabelle2 + 100, so the second pane never gets less than 100 px:
        // width 900 with tabelle2 740 gives {740, 160}, and width 0 before layout gives {740,
        // 100}.
        const int total = std::max(m_tabsAndReminders->width(), m_settings.tabelle2 + 100);
        m_tabsAndReminders->setSizes(
            {m_settings.tabelle2, std::max(1, total - m_settings.tabelle2)});
    }
    if (m_upperPartAndList) {
        const int total = std::max(m_upperPartAndList->height(), m_settings.tabelle1 + 100);
        m_upperPartAndList->setSizes(
            {m_settings.tabelle1, std::max(1, total - m_settings.tabelle1)});
    }
}

void TStammForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show sets the splitters and starts the queued steps; later shows, such as a
    // restore, do nothing more.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The splitters learn their real size only now.
    if (layout())
        layout()->activate();
    ApplySettings();
    // The start screen, the reminders and the tip come once the window is
    // on the screen, so that their boxes stand over it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FormShow();
            emit shown();
        },
        Qt::QueuedConnection);
}

void TStammForm::FormShow() {
    // The cast also skips the step while m_startScreen is null.
    if (auto* screen = qobject_cast<StartScreen*>(m_startScreen.data()))
        screen->showFor(StartScreenMs);
    // Each step is guarded on its own, so a failure in one still lets the next run.
    runGuarded([this] { CheckDueDates(); });
    runGuarded([this] { RefreshChoiceLists(); });
    m_currentTableName = QStringLiteral("Master.db");
    runGuarded([this] { showTipOfTheDay(); });
}

// Shut-down ------------------------------------------------------------------

bool TStammForm::FormClose() {
    // Pane sizes come from the widgets themselves; a missing widget keeps the stored value.
    m_settings.tabelle1 = m_upperPart ? m_upperPart->height() : m_settings.tabelle1;
    m_settings.tabelle2 = m_tabs ? m_tabs->width() : m_settings.tabelle2;
    // A maximised or minimised window keeps the size it has when restored.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QRect frame = isMaximized() || isMinimized() ? normalGeometry() : frameGeometry();
    // Before the window was ever shown the geometry is invalid and the stored values stay.
    if (normal.isValid()) {
        m_settings.fensterHeight = normal.height();
        m_settings.fensterTop = frame.top();
        m_settings.fensterLeft = frame.left();
        m_settings.fensterWidth = normal.width();
    }
    // All geometry is taken into memory before the question, so it is updated even when the close
    // is cancelled.
    m_settings.fensterStatus = fensterStatusFromWindowState(windowState());
    // No ends here with false, which ignores the close event.
    if (!DialogService::instance().confirm(QStringLiteral("Programm beenden ?"), this))
        return false;
    // What was typed and not saved is saved or dropped by the user's word.
    if (!AskToSavePendingEdits())
        return false;
    SettingsStore store;
    // A store that fails to open or to close is reported with its error text, and the program
    // still ends.
    bool written = store.open(SettingsStore::ProgramKey);
    if (written) {
        m_settings.write(store);
        written = store.close();
    }
    if (!written)
        DialogService::instance().warning(
            QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: %1")
                .arg(store.errorString()),
            this);
    if (m_startScreen)
        m_startScreen->close();
    // The help window has no parent, so it would stay open without this.
    if (m_helpWindow)
        m_helpWindow->close();
    return true;
}

void TStammForm::closeEvent(QCloseEvent* event) {
    // Every way of closing, the "Beenden" command and the window manager alike, goes through
    // FormClose.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TStammForm::Beenden1Click() {
    close();
}

// Tabs, help, settings ---------------------------------------------------------

void TStammForm::PageControl1Change(int index) {
    // Each report entry is enabled only while its tab is current; missing entries are skipped. On
    // tab 2 the tax menu and both tax reports are enabled and every other entry disabled.
    auto* taxes = findChild<QMenu*>(QStringLiteral("SteuernVersicherung1"));
    const QList<std::pair<QAction*, int>> tabReports{{taxes ? taxes->menuAction() : nullptr, 2},
                                                     {m_taxDetailsReport, 2},
                                                     {m_taxListReport, 2},
                                                     {m_appointmentsReport, 1},
                                                     {m_cashBookReport, 3},
                                                     {m_tripLogReport, 4},
                                                     {m_fuelReport, 5},
                                                     {m_repairReport, 6}};
    for (const auto& [entry, tab] : tabReports) {
        if (entry)
            entry->setEnabled(tab == index);
    }
}

void TStammForm::TBHelpClick() {
    const QString helpFile = m_programFolder + QStringLiteral("/language/PDrov.html");
    // Created on the first call with no parent; later calls reuse it, and the destructor deletes
    // it.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(nullptr);
    auto* help = static_cast<HelpWindow*>(m_helpWindow.data());
    // A topic that cannot be shown is reported with the path in native separators, and the window
    // stays hidden.
    if (!help->showTopic(helpFile, QStringLiteral("Inhaltsangabe"))) {
        DialogService::instance().error(
            QStringLiteral("Die Hilfedatei „%1“ kann nicht gelesen werden.")
                .arg(QDir::toNativeSeparators(helpFile)),
            this);
        return;
    }
    // Shows, raises and activates the window, which also brings an already open help window to the
    // front.
    help->show();
    help->raise();
    help->activateWindow();
}

void TStammForm::Einstellungen1Click() {
    // Runs the settings window modally; its settingsChanged connection applies any takeover before
    // exec returns. Without a settings window nothing happens.
    if (m_setupForm)
        m_setupForm->exec();
}

} // namespace qv
