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

void connectCommand(TStammForm& form, QAction* action, Handler handler) {
    QObject::connect(action, &QAction::triggered, &form, [&form, handler] {
        form.runGuarded([&form, handler] { (form.*handler)(); });
    });
}

void connectCommand(TStammForm& form, QAbstractButton* button, Handler handler) {
    QObject::connect(button, &QAbstractButton::clicked, &form, [&form, handler] {
        form.runGuarded([&form, handler] { (form.*handler)(); });
    });
}

} // namespace stammform

namespace {

DBGrid* makeGrid(const char* name, DataSource* source, const QList<DBGridColumn>& columns) {
    auto* grid = new DBGrid;
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setColumns(columns);
    // Ctrl+Delete asks first, naming the row.
    grid->setConfirmDelete(true);
    return grid;
}

// A tab whose top panel (an evaluation) sits above its grid.
QWidget* gridPage(QWidget* topPanel, DBGrid* grid) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    if (topPanel) {
        // A narrow tab area scrolls the panel sideways rather than growing.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(topPanel->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(topPanel);
        scroll->setFixedHeight(topPanel->sizeHint().height() +
                               scroll->horizontalScrollBar()->sizeHint().height());
        layout->addWidget(scroll);
    }
    layout->addWidget(grid, 1);
    return page;
}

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
    PSuchergebnis = new QFrame;
    PSuchergebnis->setObjectName(QStringLiteral("PSuchergebnis"));
    static_cast<QFrame*>(PSuchergebnis)->setFrameShape(QFrame::StyledPanel);
    PSuchergebnis->setAutoFillBackground(true);
    QPalette palette = PSuchergebnis->palette();
    palette.setColor(QPalette::Window, QColor(255, 243, 196));
    palette.setColor(QPalette::WindowText, Qt::black);
    PSuchergebnis->setPalette(palette);
    LSuchergebnis = new QLabel;
    LSuchergebnis->setObjectName(QStringLiteral("LSuchergebnis"));
    QFont bold = LSuchergebnis->font();
    bold.setBold(true);
    LSuchergebnis->setFont(bold);
    auto* hint =
        new QLabel(QStringLiteral("Hier wird nur gelesen; geändert wird in der Fahrzeugliste."));
    hint->setObjectName(QStringLiteral("LSuchergebnisHinweis"));
    TBSuchergebnisStandard = new QToolButton;
    TBSuchergebnisStandard->setObjectName(QStringLiteral("TBSuchergebnisStandard"));
    TBSuchergebnisStandard->setText(QStringLiteral("&Standard"));
    TBSuchergebnisStandard->setToolTip(QStringLiteral("Wieder alle Fahrzeuge zeigen"));
    stammform::connectCommand(*this, TBSuchergebnisStandard, &TStammForm::TBStandardClick);
    auto* bar = new QHBoxLayout(PSuchergebnis);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(LSuchergebnis);
    bar->addSpacing(12);
    bar->addWidget(hint, 1);
    bar->addWidget(TBSuchergebnisStandard);
    PSuchergebnis->hide();

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("PFahrzeugliste"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PSuchergebnis);
    layout->addWidget(DBGMaster, 1);
    return area;
}

void TStammForm::buildWindow() {
    using stammform::Handler;
    stammform::buildMainMenu(*this);
    TopPanel = stammform::buildToolBar(*this);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // A narrow tab area scrolls its tabs instead of widening itself.
    PageControl1->setUsesScrollButtons(true);
    DBGTermine = makeGrid("DBGTermine", DSTermine,
                          {{QStringLiteral("Fahrzeug")},
                           {QStringLiteral("Datum")},
                           {QStringLiteral("Art"), {}, 200},
                           {QStringLiteral("Bemerkung"), {}, 500}});
    DBGKasse = makeGrid("DBGKasse", DSKasse,
                        {{QStringLiteral("Fahrzeug")},
                         {QStringLiteral("Datum")},
                         {QStringLiteral("Art"), {}, 200},
                         {QStringLiteral("Betrag"), {}, 80},
                         {QStringLiteral("Bemerkung"), {}, 300}});
    DBGFahrtenbuch = makeGrid("DBGFahrtenbuch", DSFahrtenbuch,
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
    DBGTanken = makeGrid("DBGTanken", DSTanken,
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
    DBGReparaturen = makeGrid("DBGReparaturen", DSReparaturen,
                              {{QStringLiteral("Kennzeichen")},
                               {QStringLiteral("Fahrer"), {}, 180},
                               {QStringLiteral("Kilometerstand")},
                               {QStringLiteral("Art der Reparatur"), {}, 400},
                               {QStringLiteral("Kosten")},
                               {QStringLiteral("Reparaturtage")},
                               {QStringLiteral("Ausfallkosten")},
                               {QStringLiteral("Datum")}});

    auto addPage = [this](QWidget* page, const char* name, const char* caption) {
        page->setObjectName(QLatin1String(name));
        PageControl1->addTab(page, QString::fromUtf8(caption));
    };
    addPage(stammform::buildVehiclePage(*this), "TSAllgemein", "Allgemeine Angaben");
    addPage(gridPage(nullptr, DBGTermine), "TSTermine", "Termine");
    addPage(stammform::buildTaxInsurancePage(*this), "TSVersicherung", "Versicherung + Steuren");
    buildEvaluationPanels();
    addPage(gridPage(m_cashBookPanel, DBGKasse), "TSAusgaben", "Ausgaben");
    addPage(gridPage(nullptr, DBGFahrtenbuch), "TSFahrtenbuch", "Fahrtenbuch");
    addPage(gridPage(m_fuelPanel, DBGTanken), "TSTanken", "Tanken");
    addPage(gridPage(m_repairPanel, DBGReparaturen), "TSReparaturen", "Reparaturen");
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([this, index] { PageControl1Change(index); }); });
    connect(DBGKasse, &DBGrid::entered, this, [this] { runGuarded([this] { DBGKasseEnter(); }); });

    RichEdit1 = reminderBox("RichEdit1", QStringLiteral("Termine diesen Monat"));
    RichEdit2 = reminderBox("RichEdit2", QStringLiteral("Termine nächsten Monat"));
    auto* reminders = new QSplitter(Qt::Vertical);
    reminders->setObjectName(QStringLiteral("PTermine"));
    reminders->addWidget(RichEdit1);
    reminders->addWidget(RichEdit2);

    VerticalSplitter = new QSplitter(Qt::Horizontal);
    VerticalSplitter->setObjectName(QStringLiteral("VerticalSplitter"));
    VerticalSplitter->setChildrenCollapsible(false);
    VerticalSplitter->addWidget(PageControl1);
    VerticalSplitter->addWidget(reminders);
    // A wider window widens the reminder boxes; the tab area keeps its width.
    VerticalSplitter->setStretchFactor(0, 0);
    VerticalSplitter->setStretchFactor(1, 1);

    POben = new QWidget;
    POben->setObjectName(QStringLiteral("POben"));
    auto* upper = new QVBoxLayout(POben);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(VerticalSplitter);

    DBGMaster = makeGrid("DBGMaster", DSMaster,
                         {{QStringLiteral("Kennzeichen")},
                          {QStringLiteral("Marke")},
                          {QStringLiteral("Modell")},
                          {QStringLiteral("Status")},
                          {QStringLiteral("Fahrgestell")},
                          {QStringLiteral("Fahrer")}});
    // The vehicle's deletion asks its own question (with the archive).
    DBGMaster->setConfirmDelete(false);

    HorizontalSplitter = new QSplitter(Qt::Vertical);
    HorizontalSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    HorizontalSplitter->setChildrenCollapsible(false);
    HorizontalSplitter->addWidget(POben);
    HorizontalSplitter->addWidget(buildVehicleListArea());
    HorizontalSplitter->setStretchFactor(0, 0);
    HorizontalSplitter->setStretchFactor(1, 1);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("PMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(TopPanel);
    layout->addWidget(HorizontalSplitter, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // "Termin löschen" deletes the current appointment, from anywhere in the
    // window and from the cash-book grid; its text says so.
    auto* deleteEntry = new QAction(QStringLiteral("&Termin löschen"), this);
    deleteEntry->setObjectName(QStringLiteral("Lschen1"));
    stammform::connectCommand(*this, deleteEntry, &TStammForm::Lschen1Click);
    central->setContextMenuPolicy(Qt::ActionsContextMenu);
    central->addAction(deleteEntry);
    DBGKasse->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGKasse->addAction(deleteEntry);
    for (DBGrid* grid :
         {DBGTermine, DBGKasse, DBGFahrtenbuch, DBGTanken, DBGReparaturen, DBGMaster})
        gridexport::addContextMenuEntry(*grid);
}

} // namespace qv
