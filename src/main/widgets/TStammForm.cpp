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
#include "main/widgets/TSetupForm.h"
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

const QString StartScreenVersion = QStringLiteral("1.00.0127");
const QString StartScreenDate = QStringLiteral("23.08.1999");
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

void showFreeFieldCaption(QLabel* label, const QString& caption) {
    if (!label)
        return;
    label->setWordWrap(true);
    label->setMaximumWidth(FreeFieldCaptionWidth);
    const QFontMetrics metrics = label->fontMetrics();
    auto fits = [&](const QString& text) {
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
    HintFilter(TStammForm* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || m_form->Settings.hints)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == m_form;
    }

private:
    TStammForm* m_form;
};

} // namespace

TStammForm::TStammForm(const QString& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("StammForm"));
    setWindowTitle(QStringLiteral("QV-Pendrova"));
    // The one form of the folder every part and data set is given.
    ProgramFolder = normalizeProgramFolder(QDir::cleanPath(programFolder));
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

void TStammForm::createDataObjects() {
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
    MasterTable = table("MasterTable");
    MasterTable->setTableName(QStringLiteral("Master.db"));
    MasterTable->setRequiredFieldNames(VehicleFields);
    TTermine = table("TTermine", {QStringLiteral("Fahrzeug")});
    TTermine->setTableName(QStringLiteral("Termine.DB"));
    TPersonen = table("TPersonen");
    TPersonen->setTableName(QStringLiteral("Personen.db"));
    TKasse = table("TKasse", {QStringLiteral("Nummer"), QStringLiteral("Fahrzeug")});
    TKasse->setTableName(QStringLiteral("Kasse.db"));
    TSteuer = table("TSteuer", {QStringLiteral("Kennzeichen")});
    TSteuer->setTableName(QStringLiteral("Steuer.db"));
    TFahrtenbuch = table("TFahrtenbuch", {QStringLiteral("Fahrzeug")});
    TFahrtenbuch->setTableName(QStringLiteral("Fahrtenbuch.db"));
    TErgebnis = table("TErgebnis");
    TErgebnis->setTableName(QStringLiteral("Ergebnis.db"));
    TTanken = table("TTanken", {QStringLiteral("Kennzeichen")});
    TTanken->setTableName(QStringLiteral("Tanken.db"));
    TReparaturen = table("TReparaturen", {QStringLiteral("Kennzeichen")});
    TReparaturen->setTableName(QStringLiteral("Reparatur.db"));
    QKasse = query("QKasse");
    QTanken = query("QTanken");
    QReparatur = query("QReparatur");
    Suche = query("Suche");
    TArchiv = table("TArchiv");
    TArchiv->setTableName(QStringLiteral("Archiv.db"));
    TSysop = table("TSysop");
    TSysop->setTableName(QStringLiteral("xy.db"));
    VorlagenDaten = table("VorlagenDaten");
    VorlagenDaten->setTableName(QStringLiteral("Vorlagen.DB"));

    const QStringList plate{QStringLiteral("Kennzeichen")};
    TTermine->setMasterLink(MasterTable, plate);
    TSteuer->setMasterLink(MasterTable, plate);
    TFahrtenbuch->setMasterLink(MasterTable, plate);
    TTanken->setMasterLink(MasterTable, plate);
    TReparaturen->setMasterLink(MasterTable, plate);
    TKasse->setMasterLink(MasterTable, {QStringLiteral("Index"), QStringLiteral("Kennzeichen")});

    MasterTable->afterPost = [this](DataSet&) {
        MasterTableAfterPost();
    };
    MasterTable->beforeDelete = [this](DataSet&) {
        MasterTableBeforeDelete();
    };
    MasterTable->afterDelete = [this](DataSet&) {
        MasterTableAfterDelete();
    };
    TPersonen->beforePost = [this](DataSet&) {
        TPersonenBeforePost();
    };
    for (const QString& time : {QStringLiteral("Abfahrt Zeit"), QStringLiteral("Ankunft Zeit")}) {
        TFahrtenbuch->setFieldCheck(
            time, [time](const QVariant& stored) { checkTripTime(time, stored.toString()); });
    }
    TPersonen->beforeDelete = [this](DataSet&) {
        TPersonenBeforeDelete();
    };
    // A repair or refuelling is dated today unless the user types another day; the period
    // evaluation of the repairs reads this date.
    TReparaturen->onNewRecord = [](DataSet& repair) {
        repair.setValue(QStringLiteral("Datum"), Clock::today());
    };
    TTanken->onNewRecord = [](DataSet& refuelling) {
        refuelling.setValue(QStringLiteral("Datum"), Clock::today());
    };

    auto source = [this](const char* name, DataSet* dataSet) {
        auto* s = new DataSource(dataSet, this);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    DSMaster = source("DSMaster", MasterTable);
    DSTermine = source("DSTermine", TTermine);
    DSSteuer = source("DSSteuer", TSteuer);
    DSKasse = source("DSKasse", TKasse);
    DSFahrtenbuch = source("DSFahrtenbuch", TFahrtenbuch);
    DSTanken = source("DSTanken", TTanken);
    DSReparaturen = source("DSReparaturen", TReparaturen);
    DSPersonen = source("DSPersonen", TPersonen);
    DSVorlagen = source("DSVorlagen", VorlagenDaten);

    QVModal1 = new TQVModal(this);
    QVModal1->setObjectName(QStringLiteral("QVModal1"));
    QVModal1->setSingle(TQVModal::Yes);
    QVModal1->setLanguageCodeLetter(TQVComponent::German);
    QVModal1->setCaptionBeginColor(Qt::black);
    QVModal1->setCaptionEndColor(QColor(0x80, 0x00, 0x80));
}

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
    SettingsStore store;
    store.open(SettingsStore::ProgramKey);
    Settings.read(store, ProgramFolder);
    store.close();
    DataPath = Settings.dataPath;
    NetPath = Settings.netPath;
    placeWindow();
    SetupComponents();
    ApplySettings();
}

void TStammForm::placeWindow() {
    if (Settings.windowStored) {
        move(Settings.fensterLeft, Settings.fensterTop);
        resize(Settings.fensterWidth, Settings.fensterHeight);
    } else {
        placeOnFirstStart();
    }
    if (auto state = windowStateFromFensterStatus(Settings.fensterStatus))
        setWindowState(*state);
}

// No place stored yet: the window opens large enough for the whole vehicle
// form above and at least FirstStartVehicles rows of the list below,
// centred; a screen too small for that gets it maximised.
void TStammForm::placeOnFirstStart() {
    auto* fields = findChild<QScrollArea*>(QStringLiteral("SBAllgemein"));
    QWidget* form = fields ? fields->widget() : nullptr;
    // The fields at their natural width; in height the remarks may stay short.
    const int formWidth = form ? form->sizeHint().width() : 700;
    const int formHeight = form ? form->minimumSizeHint().height() : 420;
    const int tabChrome = 110; // tab bar, navigator, margins
    Settings.tabelle1 = std::max(Settings.tabelle1, formHeight + tabChrome);
    Settings.tabelle2 = std::max(Settings.tabelle2, formWidth + 40);

    const int rowHeight = DBGMaster->verticalHeader()->defaultSectionSize();
    const int list = DBGMaster->horizontalHeader()->sizeHint().height() +
                     FirstStartVehicles * rowHeight + 2 * DBGMaster->frameWidth() + 4;
    const int height = menuBar()->sizeHint().height() + TopPanel->sizeHint().height() +
                       Settings.tabelle1 + HorizontalSplitter->handleWidth() + list +
                       statusBar()->sizeHint().height() + 8;
    const int width = Settings.tabelle2 + VerticalSplitter->handleWidth() + 320;
    const QSize wanted(width, height);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), wanted);
    const int frameAllowance = 40; // title bar and borders drawn by the window manager
    if (wanted.width() > available.width() ||
        wanted.height() + frameAllowance > available.height()) {
        resize(available.size());
        setWindowState(Qt::WindowMaximized);
        return;
    }
    resize(wanted);
    move(available.center() - QPoint(width / 2, (height + frameAllowance) / 2));
}

void TStammForm::setDataFolders() {
    for (DataSet* ds : std::initializer_list<DataSet*>{
             MasterTable, TTermine, TPersonen, TKasse, TSteuer, TFahrtenbuch, TErgebnis, TTanken,
             TReparaturen, QKasse, QTanken, QReparatur, Suche, TArchiv, TSysop, VorlagenDaten}) {
        if (ds && !ds->isActive())
            ds->setFolder(ProgramFolder);
    }
}

void TStammForm::SetupComponents() {
    setupReportComponents();
    QVModal1->setPath(ProgramFolder);
    QVModal1->setTable(QStringLiteral("Vorlagen.db"));
    if (!m_startScreen) {
        auto* screen = new StartScreen(this);
        screen->version = StartScreenVersion;
        screen->releaseDate = StartScreenDate;
        screen->picturePath = ProgramFolder + QStringLiteral("/test.bmp");
        m_startScreen = screen;
    }
    setupBackupComponents();
    setDataFolders();
    try {
        OpenDataTables();
    } catch (const EngineError& e) {
        // A table that cannot be read: say which, and offer the last backup;
        // then the user may name the folder of the backup archive. Start-up
        // goes on either way.
        if (m_backup->offerLastBackup(firstClosedWorkingTable(), e.message()))
            return;
        if (std::optional<QString> folder = chooseFolder()) {
            DataPath = *folder;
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
    for (const Table* t : {MasterTable, TPersonen, TTermine, TKasse, TSteuer, TFahrtenbuch,
                           TReparaturen, VorlagenDaten, TTanken}) {
        if (t && !t->isActive())
            return t->tableName();
    }
    return {};
}

void TStammForm::OpenDataTables() {
    for (Table* t : {MasterTable, TPersonen, TTermine, TKasse, TSteuer, TFahrtenbuch, TReparaturen,
                     VorlagenDaten, TTanken}) {
        if (t)
            t->open();
    }
}

void TStammForm::CloseDataTables() {
    for (DataSet* ds : std::initializer_list<DataSet*>{
             MasterTable, TTermine, TPersonen, TKasse, TSteuer, TFahrtenbuch, TErgebnis, TTanken,
             TReparaturen, QKasse, QTanken, QReparatur, Suche, TArchiv, TSysop, VorlagenDaten}) {
        if (ds)
            ds->close();
    }
}

void TStammForm::ApplySettings() {
    showFreeFieldCaption(LSonstiges1, Settings.own1);
    showFreeFieldCaption(LSonstiges2, Settings.own2);
    emit settingsApplied();
    // Hints: the window's tool tips are filtered while the setting is off.
    if (VerticalSplitter) {
        const int total = std::max(VerticalSplitter->width(), Settings.tabelle2 + 100);
        VerticalSplitter->setSizes({Settings.tabelle2, std::max(1, total - Settings.tabelle2)});
    }
    if (HorizontalSplitter) {
        const int total = std::max(HorizontalSplitter->height(), Settings.tabelle1 + 100);
        HorizontalSplitter->setSizes({Settings.tabelle1, std::max(1, total - Settings.tabelle1)});
    }
}

void TStammForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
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
    if (auto* screen = qobject_cast<StartScreen*>(m_startScreen.data()))
        screen->showFor(StartScreenMs);
    runGuarded([this] { CheckDueDates(); });
    runGuarded([this] { RefreshChoiceLists(); });
    CurrentTableName = QStringLiteral("Master.db");
    runGuarded([this] { showTipOfTheDay(); });
}

// Shut-down ------------------------------------------------------------------

bool TStammForm::FormClose() {
    Settings.tabelle1 = POben ? POben->height() : Settings.tabelle1;
    Settings.tabelle2 = PageControl1 ? PageControl1->width() : Settings.tabelle2;
    // A maximised or minimised window keeps the size it has when restored.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QRect frame = isMaximized() || isMinimized() ? normalGeometry() : frameGeometry();
    if (normal.isValid()) {
        Settings.fensterHeight = normal.height();
        Settings.fensterTop = frame.top();
        Settings.fensterLeft = frame.left();
        Settings.fensterWidth = normal.width();
    }
    Settings.fensterStatus = fensterStatusFromWindowState(windowState());
    if (!DialogService::instance().confirm(QStringLiteral("Programm beenden ?"), this))
        return false;
    // What was typed and not saved is saved or dropped by the user's word.
    if (!AskToSavePendingEdits())
        return false;
    Settings.dataPath = DataPath;
    Settings.netPath = NetPath;
    SettingsStore store;
    bool written = store.open(SettingsStore::ProgramKey);
    if (written) {
        Settings.write(store);
        written = store.close();
    }
    if (!written)
        DialogService::instance().warning(
            QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: %1")
                .arg(store.errorString()),
            this);
    if (m_startScreen)
        m_startScreen->close();
    if (m_helpWindow)
        m_helpWindow->close();
    return true;
}

void TStammForm::closeEvent(QCloseEvent* event) {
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
    auto* taxes = findChild<QMenu*>(QStringLiteral("SteuernVersicherung1"));
    const QList<std::pair<QAction*, int>> tabReports{{taxes ? taxes->menuAction() : nullptr, 2},
                                                     {Details1, 2},
                                                     {Liste1, 2},
                                                     {Termine2, 1},
                                                     {Ausgaben2, 3},
                                                     {Fahrtenbuch1, 4},
                                                     {Tankbericht1, 5},
                                                     {Reparaturbericht1, 6}};
    for (const auto& [entry, tab] : tabReports) {
        if (entry)
            entry->setEnabled(tab == index);
    }
}

void TStammForm::TBHelpClick() {
    const QString helpFile = ProgramFolder + QStringLiteral("/language/PDrov.html");
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(nullptr);
    auto* help = static_cast<HelpWindow*>(m_helpWindow.data());
    if (!help->showTopic(helpFile, QStringLiteral("Inhaltsangabe"))) {
        DialogService::instance().error(
            QStringLiteral("Die Hilfedatei „%1“ kann nicht gelesen werden.")
                .arg(QDir::toNativeSeparators(helpFile)),
            this);
        return;
    }
    help->show();
    help->raise();
    help->activateWindow();
}

void TStammForm::Einstellungen1Click() {
    if (SetupForm)
        SetupForm->exec();
}

} // namespace qv
