/*
 * A dialog that draws one chart for the program folder: its kind, this vehicle or the whole fleet,
 * and an optional period. Every change of a control calls redraw, which loads the figures through
 * the charts functions, builds the chart with chartbuilder, puts it into the view and deletes the
 * one before. "Speichern" writes the chart shown as PNG, SVG or PDF, while "Drucken" only emits
 * printRequested; renderChart and chartTitle give a printer what it needs. The constructor draws
 * once, so the window never opens empty.
 */
#include "evaluations/widgets/TChartForm.h"

#include "components/Clock.h"
#include "components/widgets/DialogService.h"
#include "evaluations/widgets/ChartBuilder.h"
#include "store/EngineError.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace qv {

namespace {

// Sets the object name and returns the same widget with its own type, so a control can be built
// and named in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QDateEdit* dateEdit(const char* name, const QDate& date) {
    auto* edit = named(new QDateEdit(date), name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

// Without a plate the vehicle option is switched off and the fleet is chosen; with one, the option
// names the plate.
TChartForm::TChartForm(const QString& folder, const QString& plate, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_plate(plate) {
    setObjectName(QStringLiteral("TChartForm"));
    setWindowTitle(QStringLiteral("Diagramme"));
    resize(900, 620);

    CBDiagramm = named(new QComboBox, "CBDiagramm");
    CBDiagramm->addItems({QStringLiteral("Verbrauch je Tankvorgang"),
                          QStringLiteral("Kosten je Monat"), QStringLiteral("Kilometer je Monat"),
                          QStringLiteral("Fuhrpark: Verbrauch und Kosten je Fahrzeug")});
    RBFahrzeug = named(new QRadioButton(QStringLiteral("Dieses Fahrzeug")), "RBFahrzeug");
    RBFuhrpark = named(new QRadioButton(QStringLiteral("Ganzer Fuhrpark")), "RBFuhrpark");
    RBFahrzeug->setChecked(!plate.isEmpty());
    RBFuhrpark->setChecked(plate.isEmpty());
    RBFahrzeug->setEnabled(!plate.isEmpty());
    if (!plate.isEmpty())
        RBFahrzeug->setText(QStringLiteral("Dieses Fahrzeug (%1)").arg(plate));
    CBZeitraum = named(new QCheckBox(QStringLiteral("Zeitraum")), "CBZeitraum");
    const QDate today = Clock::today();
    // The period starts on the first day of this year and ends today, and it counts only while
    // "Zeitraum" is ticked.
    DEVon = dateEdit("DEVon", QDate(today.year(), 1, 1));
    DEBis = dateEdit("DEBis", today);
    BtnSpeichern = named(new QPushButton(QStringLiteral("Speichern …")), "BtnSpeichern");
    BtnDrucken = named(new QPushButton(QStringLiteral("Drucken")), "BtnDrucken");
    BtnSchliessen = named(new QPushButton(QStringLiteral("Schließen")), "BtnSchliessen");
    LHinweis = named(new QLabel, "LHinweis");
    ChartView = named(new QChartView, "ChartView");
    ChartView->setRenderHint(QPainter::Antialiasing);

    auto* choices = new QHBoxLayout;
    choices->addWidget(CBDiagramm, 1);
    choices->addWidget(RBFahrzeug);
    choices->addWidget(RBFuhrpark);
    choices->addWidget(CBZeitraum);
    choices->addWidget(DEVon);
    choices->addWidget(new QLabel(QStringLiteral("bis")));
    choices->addWidget(DEBis);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LHinweis, 1);
    buttons->addWidget(BtnSpeichern);
    buttons->addWidget(BtnDrucken);
    buttons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(ChartView, 1);
    layout->addLayout(buttons);

    // Each signal below redraws at once. The two radio buttons exclude each other, so switching
    // either way toggles RBFahrzeug, and that one connection catches both directions.
    auto redrawLater = [this] {
        redraw();
    };
    connect(CBDiagramm, &QComboBox::currentIndexChanged, this, redrawLater);
    connect(RBFahrzeug, &QRadioButton::toggled, this, redrawLater);
    connect(CBZeitraum, &QCheckBox::toggled, this, redrawLater);
    connect(DEVon, &QDateEdit::dateChanged, this, redrawLater);
    connect(DEBis, &QDateEdit::dateChanged, this, redrawLater);
    connect(BtnSpeichern, &QPushButton::clicked, this, [this] { SpeichernClick(); });
    // The form does no printing itself; it only emits printRequested.
    connect(BtnDrucken, &QPushButton::clicked, this, &TChartForm::printRequested);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    redraw();
}

// Without "Dieses Fahrzeug" the plate stays at the default of charts::Scope, and without
// "Zeitraum" both dates do too.
charts::Scope TChartForm::scope() const {
    charts::Scope s;
    if (RBFahrzeug->isChecked())
        s.plate = m_plate;
    if (CBZeitraum->isChecked()) {
        s.from = DEVon->date();
        s.to = DEBis->date();
    }
    return s;
}

QChart* TChartForm::chart() const {
    return ChartView->chart();
}

// setCurrentIndex emits a change, and with it a redraw, only when the index changes, so an
// unchanged kind is redrawn directly.
void TChartForm::showChart(Kind kind) {
    if (CBDiagramm->currentIndex() != kind)
        CBDiagramm->setCurrentIndex(kind); // redraws
    else
        redraw();
}

// The fleet chart always covers the whole fleet, so the plate is dropped and the vehicle option is
// switched off for it. The date fields follow the "Zeitraum" box.
void TChartForm::redraw() {
    const Kind kind = Kind(CBDiagramm->currentIndex());
    const bool fleetView = kind == Fleet;
    RBFahrzeug->setEnabled(!fleetView && !m_plate.isEmpty());
    DEVon->setEnabled(CBZeitraum->isChecked());
    DEBis->setEnabled(CBZeitraum->isChecked());
    charts::Scope s = scope();
    if (fleetView)
        s.plate.clear();
    QChart* next = nullptr;
    try {
        switch (kind) {
        case Consumption:
            next = chartbuilder::consumptionChart(charts::consumption(m_folder, s));
            break;
        case Costs:
            next = chartbuilder::costsChart(charts::costsPerMonth(m_folder, s));
            break;
        case Kilometres:
            next = chartbuilder::kilometresChart(charts::kmPerMonth(m_folder, s));
            break;
        case Fleet:
            next = chartbuilder::fleetChart(charts::fleet(m_folder, s));
            break;
        }
        LHinweis->setText(s.plate.isEmpty() ? QStringLiteral("Ganzer Fuhrpark")
                                            : QStringLiteral("Fahrzeug %1").arg(s.plate));
    } catch (const EngineError& e) {
        LHinweis->setText(e.message());
        next = new QChart;
    }
    // setChart hands the new chart to the view but releases the old one without deleting it, so it
    // is deleted here once the swap is done.
    QChart* old = ChartView->chart();
    ChartView->setChart(next);
    delete old;
}

// The format comes from the suffix, in any case. PNG grabs the view as shown, while SVG and PDF
// render the view with a painter. The 900×560 fallback size, used only for SVG, covers a view that
// has not been laid out yet.
bool TChartForm::saveChart(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QSize size = ChartView->size().isValid() && !ChartView->size().isEmpty()
                           ? ChartView->size()
                           : QSize(900, 560);
    bool ok = false;
    if (suffix == QLatin1String("png")) {
        ok = ChartView->grab().save(path, "PNG");
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chart()->title());
        QPainter painter;
        ok = painter.begin(&svg);
        if (ok) {
            ChartView->render(&painter);
            ok = painter.end();
        }
    } else if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(chart()->title());
        QPainter painter;
        ok = painter.begin(&pdf);
        if (ok) {
            ChartView->render(&painter);
            ok = painter.end();
        }
    } else {
        DialogService::instance().error(
            QStringLiteral("Diagramme werden als PNG, SVG oder PDF gespeichert."), this);
        return false;
    }
    // A missing file also has size 0, so this one test covers a failed write and a file that never
    // appeared.
    if (!ok || !QFileInfo(path).size()) {
        DialogService::instance().error(QStringLiteral("Die Datei „%1“ kann nicht geschrieben "
                                                       "werden.")
                                            .arg(QDir::toNativeSeparators(path)),
                                        this);
        return false;
    }
    return true;
}

// Draws the scene area of the chart scaled to fit `target` and centred in it, keeping the aspect
// ratio: a 900×600 chart into a 600×600 target becomes 600×400, 100 from the top. With no chart,
// or one outside a scene, nothing is drawn. save and restore keep the caller's render hints.
void TChartForm::renderChart(QPainter& painter, const QRectF& target) const {
    QChart* shown = chart();
    if (!shown || !shown->scene())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF source = shown->sceneBoundingRect();
    QRectF placed(QPointF(), source.size().scaled(target.size(), Qt::KeepAspectRatio));
    placed.moveCenter(target.center());
    shown->scene()->render(&painter, placed, source, Qt::IgnoreAspectRatio);
    painter.restore();
}

// The name of the chosen kind, which leaves out the suffix fleetChart may add to the chart's own
// title.
QString TChartForm::chartTitle() const {
    return CBDiagramm->currentText();
}

// A name without a suffix gets ".png". Cancelling the dialog does nothing, and saveChart reports
// its own errors.
void TChartForm::SpeichernClick() {
    DialogService::FileRequest request;
    request.caption = QStringLiteral("Diagramm speichern");
    request.filter = QStringLiteral("PNG-Bild (*.png);;SVG-Grafik (*.svg);;PDF-Dokument (*.pdf)");
    request.defaultSuffix = QStringLiteral("png");
    request.parent = this;
    if (const auto path = DialogService::instance().saveFile(request))
        saveChart(*path);
}

} // namespace qv
