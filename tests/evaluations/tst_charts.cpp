// The charts window on the demo fleet: every chart renders offscreen to a
// file, and its series carry the evaluations' own figures (points, mean,
// totals per month), not just pixels.
#include "EvaluationRows.h"
#include "reports/PdfText.h"
#include "search/DemoFleetFolder.h"
#include "support/TestSupport.h"

#include "components/Clock.h"
#include "evaluations/CashBookEvaluation.h"
#include "evaluations/ChartData.h"
#include "evaluations/FuelEvaluation.h"
#include "evaluations/RepairEvaluation.h"
#include "evaluations/widgets/TChartForm.h"
#include "main/widgets/TStammForm.h"
#include "reports/TPGPrinter.h"
#include "reports/widgets/PrintingWindows.h"
#include "store/Table.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTest>
#include <QValueAxis>

using namespace qv;
using namespace qv::test;

namespace {

const QString Plate = QStringLiteral("HH-QV 101");

// The demo fleet with every consumption stored by the evaluation's own pass,
// and one refuelling without kilometres that the pass skips.
struct PassedFleet : DemoFleetCopy {
    // Adds the extra refuelling dated three days before the demo day, then runs the consumption
    // pass over the whole refuelling table so that Durchschnitt is filled in before any chart
    // reads it.
    PassedFleet() {
        addRow(path(), QStringLiteral("Tanken.db"),
               {{QStringLiteral("Kennzeichen"), Plate},
                {QStringLiteral("Liter"), 30.0},
                {QStringLiteral("Km"), 0.4},
                {QStringLiteral("Datum"), demoToday().addDays(-3)}});
        Table log(path(), QStringLiteral("Tanken.db"));
        log.open();
        fuel::storeConsumptions(log);
    }
};

// The dd.MM.yyyy text that the evaluations' filters take as their first and last day.
QString german(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// What pdfinfo says of a PDF: "Pages", "Page size", ...
QString pdfInfo(const QString& file, const QString& key) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    if (!process.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(out).captured(1).trimmed();
}

// Returns the chart's first series of type S in series order, or nullptr if there is none.
template <typename S> S* seriesOf(QChart* chart) {
    for (QAbstractSeries* s : chart->series()) {
        if (auto* found = qobject_cast<S*>(s))
            return found;
    }
    return nullptr;
}

} // namespace

class ChartsTest : public QObject {
    Q_OBJECT
private slots:
    // Fixes today to the demo day before any test, so dates relative to demoToday fall where the
    // demo data expects them.
    void initTestCase() { Clock::setToday(demoToday()); }
    void consumptionPointsAreTheStoredConsumptions();
    void monthlyCostsAddUpToTheEvaluationTotals();
    void fleetViewRanksByTheEvaluationMean();
    void printButtonPutsTheChartOnOneLandscapePage();
    void everyChartRendersAndSaves();
};

void ChartsTest::consumptionPointsAreTheStoredConsumptions() {
    PassedFleet fleet;
    // Empty from and to dates cover every refuelling of the plate.
    const charts::Consumption data = charts::consumption(fleet.path(), {Plate, {}, {}});
    // The skipped refuelling is left out, not drawn as zero.
    const auto stored = openQuery(fleet.path(), QStringLiteral("SELECT Durchschnitt FROM Tanken "
                                                               "WHERE Kennzeichen = \"%1\" AND "
                                                               "Durchschnitt IS NOT NULL ORDER "
                                                               "BY Datum")
                                                    .arg(Plate));
    // One point for each stored non-null consumption of the plate, which is 12 in the demo fleet.
    QCOMPARE(data.points.size(), stored->recordCount());
    QCOMPARE(data.points.size(), 12);
    QVERIFY(!data.overOdometer);
    for (int i = 0; i < data.points.size(); ++i) {
        // The query is ordered by date, so the points match the stored values one by one in date
        // order.
        QCOMPARE(data.points[i].consumption, stored->storedValueAt(i, 0).toDouble());
        if (i > 0)
            QVERIFY(data.points[i - 1].date <= data.points[i].date);
    }
    // The mean is the evaluation's mean over the refuellings it computed.
    fuel::Filter filter;
    filter.plate = Plate;
    const auto evaluated =
        openQuery(fleet.path(), fuel::sqlText(filter) + QStringLiteral(" AND Durchschnitt > 0"));
    // The mean must come from the fuel evaluation's own selection for the plate, restricted to
    // Durchschnitt > 0.
    QCOMPARE(data.mean, fuel::meanConsumption(*evaluated));

    // A period keeps its own refuellings only.
    const QDate from = demoToday().addDays(-120), to = demoToday();
    const charts::Consumption recent = charts::consumption(fleet.path(), {Plate, from, to});
    QVERIFY(recent.points.size() < data.points.size());
    for (const charts::ConsumptionPoint& p : recent.points)
        QVERIFY(p.date >= from && p.date <= to);
}

void ChartsTest::monthlyCostsAddUpToTheEvaluationTotals() {
    PassedFleet fleet;
    // July 2023 to June 2024 is exactly twelve months.
    const QDate from(2023, 7, 1), to(2024, 6, 30);
    const charts::MonthlyCosts costs = charts::costsPerMonth(fleet.path(), {Plate, from, to});
    QCOMPARE(costs.months.size(), 12);
    // Index 0 holds fuel and index 1 repairs; every index from 2 up is a cash-book kind.
    QCOMPARE(costs.kinds.value(0), charts::FuelKind);
    QCOMPARE(costs.kinds.value(1), charts::RepairKind);
    for (int m = 0; m < costs.months.size(); ++m) {
        const QDate first = costs.months[m];
        // The month's last day, for example 2024-02-01 gives 2024-03-01 minus one day, which is
        // 2024-02-29.
        const QDate last = first.addMonths(1).addDays(-1);
        // Repair filter for this month and plate, whose total must equal the repair bar of that
        // month.
        repairs::Filter repairFilter{true, german(first), german(last), true, Plate};
        const auto repairRows = openQuery(fleet.path(), repairs::sqlText(repairFilter));
        QCOMPARE(costs.amounts[1][m], repairs::totals(*repairRows).costs);
        double cashInMonth = 0.0;
        for (int k = 2; k < costs.kinds.size(); ++k)
            cashInMonth += costs.amounts[k][m];
        cashbook::Filter cashFilter{
            cashbook::Choice::Period, {}, german(first), german(last), true, Plate};
        const auto cashRows = openQuery(fleet.path(), cashbook::sqlText(cashFilter));
        // The cash kinds are summed in a different order than SQLite uses, so both sides are
        // rounded to whole cents before comparing.
        QCOMPARE(qRound64(cashInMonth * 100), qRound64(cashbook::total(*cashRows) * 100));
    }
    // Fuel costs and kilometres over the whole period; the fuel kind's total and the sum of the
    // monthly kilometres must match these.
    const auto fuelRows = openQuery(
        fleet.path(), QStringLiteral("SELECT SUM(Betrag) AS s, SUM(Km) AS k FROM Tanken WHERE "
                                     "Kennzeichen = \"%1\" AND Datum >= \"%2\" AND Datum <= \"%3\"")
                          .arg(Plate, german(from), german(to)));
    QCOMPARE(qRound64(costs.total(0) * 100),
             qRound64(fuelRows->storedValueAt(0, 0).toDouble() * 100));
    const charts::MonthlyKm km = charts::kmPerMonth(fleet.path(), {Plate, from, to});
    double kmTotal = 0.0;
    for (double k : km.km)
        kmTotal += k;
    QCOMPARE(kmTotal, fuelRows->storedValueAt(0, 1).toDouble());
}

void ChartsTest::fleetViewRanksByTheEvaluationMean() {
    PassedFleet fleet;
    // An empty filter takes the whole fleet, which must be sorted by mean consumption from highest
    // to lowest.
    const QList<charts::VehicleFigures> vehicles = charts::fleet(fleet.path(), {});
    QVERIFY(vehicles.size() >= 20);
    for (int i = 1; i < vehicles.size(); ++i)
        QVERIFY(vehicles[i - 1].meanConsumption >= vehicles[i].meanConsumption);
    for (const charts::VehicleFigures& v : vehicles) {
        const charts::Consumption own = charts::consumption(fleet.path(), {v.plate, {}, {}});
        QCOMPARE(v.meanConsumption, own.mean);
        QVERIFY(v.costsPer100Km > 0.0);
        // Costs per 100 km come straight from costs and km; for example, 500 over 2500 km gives
        // 20.
        QCOMPARE(v.costsPer100Km, v.costs * 100.0 / v.km);
        // Each vehicle's costs are its own refuellings, repairs and cash-book
        // rows, whatever order the fleet's rows come in.
        const auto sums = openQuery(
            fleet.path(),
            QStringLiteral("SELECT (SELECT SUM(Betrag) FROM Tanken WHERE Kennzeichen = \"%1\"), "
                           "(SELECT SUM(Km) FROM Tanken WHERE Kennzeichen = \"%1\"), "
                           "(SELECT SUM(Kosten) FROM Reparatur WHERE Kennzeichen = \"%1\"), "
                           "(SELECT SUM(Betrag) FROM Kasse WHERE Fahrzeug = \"%1\") FROM Master "
                           "WHERE Kennzeichen = \"%1\"")
                .arg(v.plate));
        const double costs = sums->storedValueAt(0, 0).toDouble() +
                             sums->storedValueAt(0, 2).toDouble() +
                             sums->storedValueAt(0, 3).toDouble();
        QCOMPARE(qRound64(v.costs * 100), qRound64(costs * 100));
        // Kilometres count whole, as the evaluation's pass counts them (the
        // fixture's 0.4 km row adds none).
        QCOMPARE(v.km,
                 double(qRound64(sums->storedValueAt(0, 1).toDouble() - 0.4 * (v.plate == Plate))));
    }
}

void ChartsTest::everyChartRendersAndSaves() {
    PassedFleet fleet;
    TChartForm form(fleet.path(), Plate);
    // The form is shown and exposed at a fixed size so the charts actually render before they are
    // saved.
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const charts::Consumption data = charts::consumption(fleet.path(), {Plate, {}, {}});

    form.showChart(TChartForm::Consumption);
    // Scatter points must equal the computed consumptions in count, order and value.
    auto* points = seriesOf<QScatterSeries>(form.chart());
    QVERIFY(points);
    QCOMPARE(points->count(), data.points.size());
    for (int i = 0; i < points->count(); ++i)
        QCOMPARE(points->at(i).y(), data.points[i].consumption);
    // The first point of the mean line carries the mean consumption.
    auto* mean = seriesOf<QLineSeries>(form.chart());
    QVERIFY(mean && !qobject_cast<QScatterSeries*>(mean));
    QCOMPARE(mean->at(0).y(), data.mean);

    // The form is given the same twelve months that costsPerMonth receives here, so each stacked
    // bar must equal its amount.
    form.CBZeitraum->setChecked(true);
    form.DEVon->setDate(QDate(2023, 7, 1));
    form.DEBis->setDate(QDate(2024, 6, 30));
    form.showChart(TChartForm::Costs);
    const charts::MonthlyCosts costs =
        charts::costsPerMonth(fleet.path(), {Plate, QDate(2023, 7, 1), QDate(2024, 6, 30)});
    auto* stacked = seriesOf<QStackedBarSeries>(form.chart());
    QVERIFY(stacked);
    QCOMPARE(stacked->count(), costs.kinds.size());
    for (int k = 0; k < stacked->count(); ++k) {
        // One bar set per kind, in the same order and labelled with the kind's name, with one
        // value for each month.
        QCOMPARE(stacked->barSets()[k]->label(), costs.kinds[k]);
        for (int m = 0; m < costs.months.size(); ++m)
            QCOMPARE(stacked->barSets()[k]->at(m), costs.amounts[k][m]);
    }

    const QStringList suffixes = {"png", "svg", "pdf"};
    // The loop walks the kinds as consecutive integers from Consumption to Fleet.
    for (int kind = TChartForm::Consumption; kind <= TChartForm::Fleet; ++kind) {
        form.showChart(TChartForm::Kind(kind));
        QVERIFY(!form.chart()->series().isEmpty());
        for (const QString& suffix : suffixes) {
            const QString file = fleet.filePath(QStringLiteral("chart%1.%2").arg(kind).arg(suffix));
            QVERIFY(form.saveChart(file));
            // Every saved file must be larger than 1000 bytes, and the PNG must load back as an
            // image.
            QVERIFY(QFileInfo(file).size() > 1000);
        }
        const QImage image(fleet.filePath(QStringLiteral("chart%1.png").arg(kind)));
        QVERIFY(!image.isNull());
    }
    form.close();
}

void ChartsTest::printButtonPutsTheChartOnOneLandscapePage() {
    // The settings are scoped and the start-up tip is switched off, so no tip dialog comes into
    // the driven sequence.
    ScopedSettingsFolder settings;
    PassedFleet fleet;
    switchOffStartupTip();
    TPGPrinter& store = TPGPrinter::instance();
    installPrintingWindows(store);
    store.setShowProgress(false);
    // The demo fleet's appointments today and in five days greet the window.
    ScriptedDialogService& dialogs = ScriptedDialogService::install()
                                         .answerButton(DialogService::Button::Ok)
                                         .answerButton(DialogService::Button::Ok);
    TStammForm form(fleet.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form && window->isVisible())
            window->close(); // the start screen
    }
    QVERIFY(form.vehicles()->locate(QStringLiteral("Kennzeichen"), Plate));
    const QString pdf = fleet.filePath(QStringLiteral("diagramm.pdf"));
    // The scripted answer that gives the PDF file name when the PDF button asks for one.
    dialogs.answerFile(pdf);

    QString axisTitle, chartTitle, status;
    // Steps: read the titles in the chart window, print, read the preview's page status, save as
    // PDF, close the preview, and then close the chart window.
    ModalDriver driver;
    driver.waitFor(QStringLiteral("TChartForm"))
        .then([&](QWidget* dialog) {
            const auto* chartForm = static_cast<TChartForm*>(dialog);
            const QList<QAbstractAxis*> axes = chartForm->chart()->axes(Qt::Vertical);
            axisTitle = axes.isEmpty() ? QString() : axes.first()->titleText();
            chartTitle = chartForm->chart()->title();
        })
        .click(QStringLiteral("BtnDrucken"))
        .waitFor(QStringLiteral("TPGStandardPreview"))
        .then([&](QWidget* dialog) {
            status = dialog->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
        })
        .click(QStringLiteral("BtnPdf"))
        .waitFor(QStringLiteral("TPGStandardPreview"))
        .close()
        .waitFor(QStringLiteral("TChartForm"))
        .click(QStringLiteral("BtnSchliessen"));
    // Opening the charts window starts the queued steps; the driver must have run every one of
    // them.
    form.DiagrammeClick();
    QVERIFY(driver.finished());

    QCOMPARE(status, QStringLiteral("Seite 1 von 1"));
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    // After the landscape print, the printer store is back in portrait orientation and idle.
    QCOMPARE(store.orientation(), TPrinterOrientation::poPortrait);
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // The "Page size" value has the form "W x H"; a width greater than the height shows a
    // landscape page.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("([0-9.]+) x ([0-9.]+)"))
                                             .match(pdfInfo(pdf, QStringLiteral("Page size")));
    QVERIFY(size.hasMatch());
    QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), "a landscape page");
    // Qt Charts writes its labels as text, so the page carries the axis title
    // and the chart title as words, not as an image.
    QVERIFY(!axisTitle.isEmpty() && !chartTitle.isEmpty());
    // The words found on the PDF's first page must contain both titles read from the chart.
    const QString words = test::words(test::pdfPages(pdf).value(0));
    QVERIFY2(words.contains(axisTitle), qPrintable(words));
    QVERIFY2(words.contains(chartTitle), qPrintable(words));
}

QTEST_MAIN(ChartsTest)
#include "tst_charts.moc"
