// The evaluation panels of the tabs "Ausgaben", "Tanken" and "Reparaturen"
// and their handlers. The texts and totals come from the evaluation core; here
// they meet the controls, the query objects and the data sources.
#include "main/widgets/TStammForm.h"

#include "components/widgets/DBGrid.h"
#include "components/widgets/DateMask.h"
#include "components/widgets/DialogService.h"
#include "evaluations/CashBookEvaluation.h"
#include "evaluations/FuelEvaluation.h"
#include "evaluations/RepairEvaluation.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Creates a child of parent and names it. Names are read as Latin-1, so only ASCII names fit.
template <typename T> T* named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A read-only display of a computed value: right-aligned and selectable so the user can copy it.
// The text is read as UTF-8 so that umlauts in the initial labels survive.
QLabel* resultLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = named<QLabel>(parent, name);
    label->setText(QString::fromUtf8(text));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken); // the raised look of a result
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(110);
    label->setIndent(4);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QToolButton* commandButton(QWidget* parent, const char* name, const char* text) {
    auto* button = named<QToolButton>(parent, name);
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Starts checked, so each evaluation is limited to the current vehicle's plate until the user
// clears the box.
QCheckBox* vehicleBox(QWidget* parent, const char* name) {
    auto* box = named<QCheckBox>(parent, name);
    box->setText(QStringLiteral("Nur dieses Fahrzeug"));
    box->setChecked(true);
    return box;
}

// Joining the group makes the options of one panel exclusive; selected sets which one starts
// switched on.
QRadioButton* optionButton(QWidget* parent, QButtonGroup* group, const char* name, const char* text,
                           bool selected) {
    auto* button = named<QRadioButton>(parent, name);
    button->setText(QString::fromUtf8(text));
    button->setChecked(selected);
    group->addButton(button);
    return button;
}

// Editable so that a value not in the list can be typed; NoInsert keeps typed text out of the item
// list. Index -1 makes the box start blank.
QComboBox* choiceBox(QWidget* parent, const char* name) {
    auto* box = named<QComboBox>(parent, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    box->setCurrentIndex(-1);
    return box;
}

// Starts disabled until its period option is chosen. The width is the sample text's advance in the
// current font plus 16 pixels.
QLineEdit* periodEdit(QWidget* parent, const char* name, const char* hint) {
    auto* edit = named<QLineEdit>(parent, name);
    datemask::apply(edit);
    edit->setEnabled(false);
    edit->setToolTip(QString::fromUtf8(hint));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return edit;
}

// A row of controls from the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The trailing stretch takes the spare width, which keeps the controls packed to the left.
    layout->addStretch(1);
    return layout;
}

QWidget* panel(const char* name) {
    // Created without a parent; the caller must place it in a layout or widget for it to be shown
    // and owned.
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Read at the moment a filter is built, so the filter uses the vehicle selected at that time.
QString currentPlate(const Table* master) {
    return master->asString(QStringLiteral("Kennzeichen"));
}

// Closes the query, gives it the one line of `sql` and opens it. A text the
// engine rejects leaves the query closed.
void runQuery(Query* query, const QString& sql) {
    query->close();
    query->clearSql();
    query->addSqlLine(sql);
    query->open();
}

} // namespace

// --- Tab "Ausgaben" ----------------------------------------------------------

QWidget* TStammForm::buildCashBookPanel() {
    KassenTopPanel = panel("KassenTopPanel");
    QWidget* p = KassenTopPanel;
    // The group makes the three options exclusive; RBNichts starts selected, which matches the
    // period edits starting disabled.
    auto* choices = new QButtonGroup(p);

    Label22 = named<QLabel>(p, "Label22");
    Label22->setText(QStringLiteral("Ausgaben:"));
    KasseBetrag = resultLabel(p, "KasseBetrag", cashbook::InitialLabel);
    TBKasseAusfuehren = commandButton(p, "TBKasseAusfuehren", "Ausführen");
    TBKasseBearbeiten = commandButton(p, "TBKasseBearbeiten", "Bearbeiten");
    RBNichts = optionButton(p, choices, "RBNichts", "Keine Besonderheiten", true);
    RBAusgabeArt = optionButton(p, choices, "RBAusgabeArt", "Bestimmte Ausgabenart:", false);
    CBAusgabeArt = choiceBox(p, "CBAusgabeArt");
    RBZeitraum = optionButton(p, choices, "RBZeitraum", "Bestimmter Zeitraum", false);
    Ezeitraum1 = periodEdit(p, "Ezeitraum1", "Erster Tag des Zeitraums");
    Ezeitraum2 = periodEdit(p, "Ezeitraum2", "Letzter Tag des Zeitraums");
    CBDieses = vehicleBox(p, "CBDieses");

    // The three options one under the other, the kind and the period beside theirs.
    auto* options = new QGridLayout;
    options->addWidget(RBNichts, 0, 0);
    options->addWidget(RBAusgabeArt, 1, 0);
    options->addWidget(CBAusgabeArt, 1, 1, 1, 2);
    options->addWidget(RBZeitraum, 2, 0);
    options->addWidget(Ezeitraum1, 2, 1);
    options->addWidget(Ezeitraum2, 2, 2);
    options->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(row({Label22, KasseBetrag, TBKasseAusfuehren, TBKasseBearbeiten, CBDieses}));
    layout->addLayout(options);

    connect(TBKasseAusfuehren, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBKasseAusfuehrenClick(); }); });
    connect(TBKasseBearbeiten, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBKasseBearbeitenClick(); }); });
    // toggled fires for the button switched off as well as the one switched on; the test runs the
    // handler only for the one being selected.
    connect(RBZeitraum, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            runGuarded([this] { RBZeitraumClick(); });
    });
    connect(RBNichts, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            runGuarded([this] { RBNichtsClick(); });
    });
    return KassenTopPanel;
}

void TStammForm::TBKasseAusfuehrenClick() {
    // With neither option checked (RBNichts), choice keeps the default of cashbook::Filter.
    cashbook::Filter filter;
    if (RBAusgabeArt->isChecked())
        filter.choice = cashbook::Choice::Kind;
    else if (RBZeitraum->isChecked())
        filter.choice = cashbook::Choice::Period;
    // Kind and dates are always copied, whatever option is chosen; filter.choice tells which of
    // them apply.
    filter.kind = CBAusgabeArt->currentText();
    filter.from = datemask::maskedText(Ezeitraum1);
    filter.to = datemask::maskedText(Ezeitraum2);
    filter.thisVehicleOnly = CBDieses->isChecked();
    filter.plate = currentPlate(MasterTable);

    // The grid's source switches from the table to the query result, and the total is computed
    // from the rows of the opened query.
    runQuery(QKasse, cashbook::sqlText(filter));
    DSKasse->setDataSet(QKasse);
    KasseBetrag->setText(cashbook::totalLabel(cashbook::total(*QKasse)));
}

void TStammForm::TBKasseBearbeitenClick() {
    // Points the grid back at the editable table; the label shows the edit-mode text instead of a
    // total.
    DSKasse->setDataSet(TKasse);
    KasseBetrag->setText(QString::fromLatin1(cashbook::EditModeLabel));
}

void TStammForm::RBZeitraumClick() {
    Ezeitraum1->setEnabled(true);
    Ezeitraum2->setEnabled(true);
}

void TStammForm::RBNichtsClick() {
    Ezeitraum1->setEnabled(false);
    Ezeitraum2->setEnabled(false);
}

void TStammForm::DBGKasseEnter() {
    // Back to the editable cash book; the label keeps the last total.
    DSKasse->setDataSet(TKasse);
}

// --- Tab "Tanken" ------------------------------------------------------------

QWidget* TStammForm::buildFuelPanel() {
    PTankenTop = panel("PTankenTop");
    QWidget* p = PTankenTop;
    // Neither driver option starts checked. The filter reads only RBTankenFahrer, so "Kein
    // besonderer Fahrer" and no choice at all both mean no filter by driver.
    auto* drivers = new QButtonGroup(p);

    Label23 = named<QLabel>(p, "Label23");
    Label23->setText(QStringLiteral("Durchschnittsverbrauch:"));
    TankDurchschnitt = resultLabel(p, "TankDurchschnitt", fuel::InitialLabel);
    TBTankenExec = commandButton(p, "TBTankenExec", "Ausführen");
    TBTankenNormal = commandButton(p, "TBTankenNormal", "Bearbeiten");
    TBQTanken = commandButton(p, "TBQTanken", "Durchschnitt");
    CBFahrzeug = vehicleBox(p, "CBFahrzeug");
    RBKeinFahrer = optionButton(p, drivers, "RBKeinFahrer", "Kein besonderer Fahrer", false);
    RBTankenFahrer = optionButton(p, drivers, "RBTankenFahrer", "Dieser Fahrer", false);
    CBTanken = choiceBox(p, "CBTanken");

    auto* layout = new QVBoxLayout(p);
    layout->addLayout(row({Label23, TankDurchschnitt, TBTankenExec, TBTankenNormal, TBQTanken}));
    layout->addLayout(row({CBFahrzeug, RBKeinFahrer, RBTankenFahrer, CBTanken}));

    connect(TBTankenExec, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBTankenExecClick(); }); });
    connect(TBTankenNormal, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBTankenNormalClick(); }); });
    connect(TBQTanken, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBQTankenClick(); }); });
    return PTankenTop;
}

void TStammForm::TBTankenExecClick() {
    // Aggregate initialisation follows the member order of fuel::Filter: driver flag, driver name,
    // vehicle flag, plate. Reordering the members silently changes the meaning.
    const fuel::Filter filter{RBTankenFahrer->isChecked(), CBTanken->currentText(),
                              CBFahrzeug->isChecked(), currentPlate(MasterTable)};
    runQuery(QTanken, fuel::sqlText(filter));
    DSTanken->setDataSet(QTanken);
    // The mean covers only the rows the filtered query returned.
    TankDurchschnitt->setText(fuel::meanLabel(fuel::meanConsumption(*QTanken)));
}

void TStammForm::TBTankenNormalClick() {
    DSTanken->setDataSet(TTanken);
    TankDurchschnitt->setText(QString::fromLatin1(fuel::EditModeLabel));
}

void TStammForm::TBQTankenClick() {
    // The pass works on the vehicle's log whatever the grid shows. A pending
    // change of the log (a cell still being typed in included) is saved
    // first; its error is not shown here.
    if (DBGTanken && DSTanken->dataSet() == TTanken)
        DBGTanken->commitEditor();
    try {
        // Either exception from posting is swallowed, and the pass below runs on whatever the log
        // then holds.
        TTanken->checkBrowseMode();
    } catch (const EngineError&) {
    } catch (const Abort&) {
    }
    const fuel::ConsumptionPass pass = fuel::storeConsumptions(*TTanken);
    // The warning appears only when at least one refuelling could not be given a consumption.
    if (pass.skipped > 0)
        DialogService::instance().warning(fuel::skippedMessage(pass.skipped), this);
}

// --- Tab "Reparaturen" -------------------------------------------------------

QWidget* TStammForm::buildRepairPanel() {
    PReparaturenTop = panel("PReparaturenTop");
    QWidget* p = PReparaturenTop;
    // RBKomplett starts selected, which matches MERep1 and MERep2 starting disabled.
    auto* periods = new QButtonGroup(p);

    ReparaturKosten = resultLabel(p, "ReparaturKosten", repairs::InitialCostsLabel);
    ReparaturTage = resultLabel(p, "ReparaturTage", repairs::InitialDaysLabel);
    TBReparaturenAusfuehren = commandButton(p, "TBReparaturenAusfuehren", "Ausführen");
    TBReparaturNormal = commandButton(p, "TBReparaturNormal", "Bearbeiten");
    CBFahrzeugReparatur = vehicleBox(p, "CBFahrzeugReparatur");
    RBKomplett = optionButton(p, periods, "RBKomplett", "Gesamter Zeitraum", true);
    RBZeitraumReparatur =
        optionButton(p, periods, "RBZeitraumReparatur", "Bestimmter Zeitraum", false);
    MERep1 = periodEdit(p, "MERep1", "Erster Tag des Zeitraums");
    MERep2 = periodEdit(p, "MERep2", "Letzter Tag des Zeitraums");

    auto* layout = new QVBoxLayout(p);
    layout->addLayout(
        row({ReparaturKosten, ReparaturTage, TBReparaturenAusfuehren, TBReparaturNormal}));
    layout->addLayout(row({CBFahrzeugReparatur, RBKomplett, RBZeitraumReparatur, MERep1, MERep2}));

    connect(TBReparaturenAusfuehren, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBReparaturenAusfuehrenClick(); }); });
    connect(TBReparaturNormal, &QToolButton::clicked, this,
            [this] { runGuarded([this] { TBReparaturNormalClick(); }); });
    connect(RBKomplett, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            runGuarded([this] { RBKomplettClick(); });
    });
    connect(RBZeitraumReparatur, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            runGuarded([this] { RBZeitraumReparaturClick(); });
    });
    return PReparaturenTop;
}

void TStammForm::TBReparaturenAusfuehrenClick() {
    // Follows the member order of repairs::Filter: period flag, both dates, vehicle flag, plate.
    // The dates are passed even when the whole period is chosen.
    const repairs::Filter filter{RBZeitraumReparatur->isChecked(), datemask::maskedText(MERep1),
                                 datemask::maskedText(MERep2), CBFahrzeugReparatur->isChecked(),
                                 currentPlate(MasterTable)};
    runQuery(QReparatur, repairs::sqlText(filter));
    DSReparaturen->setDataSet(QReparatur);
    // Costs and days come from one pass over the query result and go to their own labels.
    const repairs::Totals totals = repairs::totals(*QReparatur);
    ReparaturKosten->setText(repairs::costsLabel(totals.costs));
    ReparaturTage->setText(repairs::daysLabel(totals.days));
}

void TStammForm::TBReparaturNormalClick() {
    // Back to the editable table; both labels change to their edit-mode texts, since the totals no
    // longer match what the grid shows.
    DSReparaturen->setDataSet(TReparaturen);
    ReparaturTage->setText(QString::fromLatin1(repairs::EditModeDaysLabel));
    ReparaturKosten->setText(QString::fromLatin1(repairs::EditModeCostsLabel));
}

void TStammForm::RBKomplettClick() {
    // Whole period chosen: the date edits are switched off.
    MERep1->setEnabled(false);
    MERep2->setEnabled(false);
}

void TStammForm::RBZeitraumReparaturClick() {
    // The date edits are switched on only while a period is chosen.
    MERep1->setEnabled(true);
    MERep2->setEnabled(true);
}

} // namespace qv
