// The layout of the main window: menu bar, tool bar, the upper part with the
// tabs and the two reminder boxes, the vehicle grid and the status bar.
#include "components/widgets/DBGrid.h"
#include "components/widgets/GridExport.h"
#include "evaluations/widgets/CashBookPanel.h"
#include "evaluations/widgets/FuelPanel.h"
#include "evaluations/widgets/RepairPanel.h"
#include "main/widgets/StammFormLayout.h"
#include "main/widgets/TStammForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace stammform {

// Each trigger calls the given member handler on the form through runGuarded, so an engine error
// from a menu entry is shown in a message box like every other command. The form is also the
// connection's context object, so the connection ends when the form is destroyed, and the captured
// reference is never used after that.
void connectCommand(TStammForm& form, QAction* action, Handler handler) {
    QObject::connect(action, &QAction::triggered, &form, [&form, handler] {
        form.runGuarded([&form, handler] { (form.*handler)(); });
    });
}

// This is the button counterpart of the action overload. The lambda takes no arguments, so the
// checked flag of clicked is dropped and the handler runs exactly as it would from the menu.
void connectCommand(TStammForm& form, QAbstractButton* button, Handler handler) {
    QObject::connect(button, &QAbstractButton::clicked, &form, [&form, handler] {
        form.runGuarded([&form, handler] { (form.*handler)(); });
    });
}

} // namespace stammform

namespace {

// The grid is created without a parent and becomes owned by the page or layout it is added to.
// Each DBGridColumn is brace-initialised from the field title, optionally followed by further
// values.
DBGrid* makeGrid(const char* name, DataSource* source, const QList<DBGridColumn>& columns) {
    auto* grid = new DBGrid;
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setColumns(columns);
    // Ctrl+Delete asks first, naming the row.
    grid->setConfirmDelete(true);
    // Confirmation is on by default for every grid; the vehicle grid switches it off after
    // makeGrid returns.
    return grid;
}

// A tab whose top panel (an evaluation) sits above its grid.
QWidget* gridPage(QWidget* topPanel, DBGrid* grid) {
    // Appointments and trip log pass a null topPanel, so their page holds only the grid. The grid
    // always gets stretch 1, so it takes all the height the panel leaves.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    if (topPanel) {
        // A narrow tab area scrolls the panel sideways rather than growing.
        auto* scroll = new QScrollArea;
        // The scroll area is named after the panel, so the panel must already carry its
        // objectName.
        scroll->setObjectName(topPanel->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(topPanel);
        // The height is fixed at the panel's size hint plus the height of a horizontal scroll bar.
        // When the bar appears, it sits below the panel instead of covering it, so no vertical
        // scrolling is ever needed. The hint is read only once, while the page is built.
        scroll->setFixedHeight(topPanel->sizeHint().height() +
                               scroll->horizontalScrollBar()->sizeHint().height());
        layout->addWidget(scroll);
    }
    layout->addWidget(grid, 1);
    return page;
}

// The hint text serves as the tooltip. With rich text refused, pasted text arrives as plain text.
QTextEdit* reminderBox(const char* name, const QString& hint) {
    auto* box = new QTextEdit;
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    box->setAcceptRichText(false);
    return box;
}

} // namespace

// The vehicle list with the bar that says when it shows a search result
// rather than the register.
QWidget* TStammForm::buildVehicleListArea() {
    // The bar is created as a QFrame, which is what makes the static_cast below valid even though
    // the member is declared as QWidget*.
    m_resultBar = new QFrame;
    m_resultBar->setObjectName(QStringLiteral("PSuchergebnis"));
    static_cast<QFrame*>(m_resultBar)->setFrameShape(QFrame::StyledPanel);
    // Without autoFillBackground the pale Window colour of the palette would not be painted, and
    // the bar would look like the rest of the window.
    m_resultBar->setAutoFillBackground(true);
    QPalette palette = m_resultBar->palette();
    palette.setColor(QPalette::Window, QColor(255, 243, 196));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_resultBar->setPalette(palette);
    m_resultText = new QLabel;
    m_resultText->setObjectName(QStringLiteral("LSuchergebnis"));
    QFont bold = m_resultText->font();
    bold.setBold(true);
    m_resultText->setFont(bold);
    auto* hint =
        new QLabel(QStringLiteral("Hier wird nur gelesen; geändert wird in der Fahrzeugliste."));
    hint->setObjectName(QStringLiteral("LSuchergebnisHinweis"));
    m_resultStandardButton = new QToolButton;
    m_resultStandardButton->setObjectName(QStringLiteral("TBSuchergebnisStandard"));
    m_resultStandardButton->setText(QStringLiteral("&Standard"));
    m_resultStandardButton->setToolTip(QStringLiteral("Wieder alle Fahrzeuge zeigen"));
    // The Standard button runs the same handler as the tool bar's "Standard", through runGuarded.
    stammform::connectCommand(*this, m_resultStandardButton, &TStammForm::TBStandardClick);
    auto* bar = new QHBoxLayout(m_resultBar);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(m_resultText);
    bar->addSpacing(12);
    // The hint takes the stretch, which pushes the Standard button to the right end of the bar.
    bar->addWidget(hint, 1);
    bar->addWidget(m_resultStandardButton);
    // The bar starts hidden and appears only while the list shows a search result.
    m_resultBar->hide();

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("PFahrzeugliste"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_resultBar);
    // m_vehicleGrid must already exist at this point: buildWindow creates it before calling this
    // method, otherwise a null widget would be added here.
    layout->addWidget(m_vehicleGrid, 1);
    return area;
}

// makeGrid binds each grid to the data-source members, so those sources have to be created before
// this method runs. Otherwise the grids would be bound to null.
void TStammForm::buildWindow() {
    using stammform::Handler;
    stammform::buildMainMenu(*this);
    m_toolBar = stammform::buildToolBar(*this);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // A narrow tab area scrolls its tabs instead of widening itself.
    m_tabs->setUsesScrollButtons(true);
    m_appointmentGrid = makeGrid("DBGTermine", m_appointmentsSource,
                                 {{QStringLiteral("Fahrzeug")},
                                  {QStringLiteral("Datum")},
                                  {QStringLiteral("Art"), {}, 200},
                                  {QStringLiteral("Bemerkung"), {}, 500}});
    m_cashBookGrid = makeGrid("DBGKasse", m_cashBookSource,
                              {{QStringLiteral("Fahrzeug")},
                               {QStringLiteral("Datum")},
                               {QStringLiteral("Art"), {}, 200},
                               {QStringLiteral("Betrag"), {}, 80},
                               {QStringLiteral("Bemerkung"), {}, 300}});
    m_tripLogGrid = makeGrid("DBGFahrtenbuch", m_tripLogSource,
                             {{QStringLiteral("Fahrzeug")},
                              {QStringLiteral("Abfahrt Datum")},
                              {QStringLiteral("Abfahrt Zeit")},
                              {QStringLiteral("Abfahrt Ort")},
                              {QStringLiteral("Ankunft Datum")},
                              {QStringLiteral("Ankunft Zeit")},
                              {QStringLiteral("Ankunft Ort")},
                              {QStringLiteral("Strecke (km)")},
                              {QStringLiteral("Fahrzeit")},
                              {QStringLiteral("Bemerkung")}});
    m_refuellingGrid = makeGrid("DBGTanken", m_refuellingsSource,
                                {{QStringLiteral("Kennzeichen")},
                                 {QStringLiteral("Fahrer"), {}, 200},
                                 {QStringLiteral("Km-Stand")},
                                 {QStringLiteral("Km")},
                                 {QStringLiteral("Liter")},
                                 {QStringLiteral("Durchschnitt")},
                                 {QStringLiteral("Literpreis")},
                                 {QStringLiteral("Betrag")},
                                 {QStringLiteral("Datum")}});
    // The repair date comes last: the evaluation's period filter reads it.
    m_repairGrid = makeGrid("DBGReparaturen", m_repairsSource,
                            {{QStringLiteral("Kennzeichen")},
                             {QStringLiteral("Fahrer"), {}, 180},
                             {QStringLiteral("Kilometerstand")},
                             {QStringLiteral("Art der Reparatur"), {}, 400},
                             {QStringLiteral("Kosten")},
                             {QStringLiteral("Reparaturtage")},
                             {QStringLiteral("Ausfallkosten")},
                             {QStringLiteral("Datum")}});

    // The order of the addPage calls fixes the tab indices that PageControl1Change receives: 0
    // general, 1 appointments, 2 tax and insurance, 3 cash book, 4 trip log, 5 fuel, 6 repairs.
    auto addPage = [this](QWidget* page, const char* name, const char* caption) {
        page->setObjectName(QLatin1String(name));
        m_tabs->addTab(page, QString::fromUtf8(caption));
    };
    addPage(stammform::buildVehiclePage(*this), "TSAllgemein", "Allgemeine Angaben");
    addPage(gridPage(nullptr, m_appointmentGrid), "TSTermine", "Termine");
    addPage(stammform::buildTaxInsurancePage(*this), "TSVersicherung", "Versicherung + Steuren");
    // The panels must exist before the pages below are built. gridPage reads m_cashBookPanel,
    // m_fuelPanel and m_repairPanel, and silently leaves out any that are still null.
    buildEvaluationPanels();
    addPage(gridPage(m_cashBookPanel, m_cashBookGrid), "TSAusgaben", "Ausgaben");
    addPage(gridPage(nullptr, m_tripLogGrid), "TSFahrtenbuch", "Fahrtenbuch");
    addPage(gridPage(m_fuelPanel, m_refuellingGrid), "TSTanken", "Tanken");
    addPage(gridPage(m_repairPanel, m_repairGrid), "TSReparaturen", "Reparaturen");
    // The signal is connected only after every tab is added, so the index change that the first
    // addTab causes never reaches PageControl1Change.
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([this, index] { PageControl1Change(index); }); });
    // Entering the cash-book grid runs DBGKasseEnter under the same error handling as a command.
    connect(m_cashBookGrid, &DBGrid::entered, this,
            [this] { runGuarded([this] { DBGKasseEnter(); }); });

    m_remindersThisMonth = reminderBox("RichEdit1", QStringLiteral("Termine diesen Monat"));
    m_remindersNextMonth = reminderBox("RichEdit2", QStringLiteral("Termine nächsten Monat"));
    // A splitter of its own stacks the two reminder boxes, so the user can trade height between
    // this month and next month.
    auto* reminders = new QSplitter(Qt::Vertical);
    reminders->setObjectName(QStringLiteral("PTermine"));
    reminders->addWidget(m_remindersThisMonth);
    reminders->addWidget(m_remindersNextMonth);

    m_tabsAndReminders = new QSplitter(Qt::Horizontal);
    m_tabsAndReminders->setObjectName(QStringLiteral("VerticalSplitter"));
    // Neither side can be dragged down to zero width and vanish.
    m_tabsAndReminders->setChildrenCollapsible(false);
    m_tabsAndReminders->addWidget(m_tabs);
    m_tabsAndReminders->addWidget(reminders);
    // A wider window widens the reminder boxes; the tab area keeps its width.
    m_tabsAndReminders->setStretchFactor(0, 0);
    m_tabsAndReminders->setStretchFactor(1, 1);

    m_upperPart = new QWidget;
    m_upperPart->setObjectName(QStringLiteral("POben"));
    auto* upper = new QVBoxLayout(m_upperPart);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(m_tabsAndReminders);

    m_vehicleGrid = makeGrid("DBGMaster", m_vehiclesSource,
                             {{QStringLiteral("Kennzeichen")},
                              {QStringLiteral("Marke")},
                              {QStringLiteral("Modell")},
                              {QStringLiteral("Status")},
                              {QStringLiteral("Fahrgestell")},
                              {QStringLiteral("Fahrer")}});
    // The vehicle's deletion asks its own question (with the archive).
    m_vehicleGrid->setConfirmDelete(false);

    // The upper part keeps its height when the window grows, and the extra height goes to the
    // vehicle list.
    m_upperPartAndList = new QSplitter(Qt::Vertical);
    m_upperPartAndList->setObjectName(QStringLiteral("HorizontalSplitter"));
    m_upperPartAndList->setChildrenCollapsible(false);
    m_upperPartAndList->addWidget(m_upperPart);
    m_upperPartAndList->addWidget(buildVehicleListArea());
    m_upperPartAndList->setStretchFactor(0, 0);
    m_upperPartAndList->setStretchFactor(1, 1);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("PMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_upperPartAndList, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // "Termin löschen" deletes the current appointment, from anywhere in the
    // window and from the cash-book grid; its text says so.
    auto* deleteEntry = new QAction(QStringLiteral("&Termin löschen"), this);
    // A single action, owned by the window, is shared by two context menus. The central widget's
    // menu covers the children that leave their context-menu policy at the default. The cash-book
    // grid is set to show its own actions, so it receives the entry directly as well.
    deleteEntry->setObjectName(QStringLiteral("Lschen1"));
    stammform::connectCommand(*this, deleteEntry, &TStammForm::Lschen1Click);
    central->setContextMenuPolicy(Qt::ActionsContextMenu);
    central->addAction(deleteEntry);
    m_cashBookGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_cashBookGrid->addAction(deleteEntry);
    // All six grids, the vehicle list included, get the export entry of gridexport in their
    // context menu.
    for (DBGrid* grid : {m_appointmentGrid, m_cashBookGrid, m_tripLogGrid, m_refuellingGrid,
                         m_repairGrid, m_vehicleGrid})
        gridexport::addContextMenuEntry(*grid);
}

} // namespace qv
