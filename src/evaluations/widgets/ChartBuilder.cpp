/*
 * Draws the chart figures as Qt charts, one builder each for consumption per refuelling, costs per
 * month, kilometres per month and the fleet comparison. Every builder starts from newChart, fills
 * its series, builds its axes, adds them to the chart and only then attaches the series to them.
 * Value axes run from zero to a little above the highest value shown, through axisTop and
 * setValueRange. Bars get their hover tool tip from showOnHover, and the consumption points get
 * their own. The returned chart has no parent, so it belongs to the caller.
 */
#include "evaluations/widgets/ChartBuilder.h"

#include "store/FieldValue.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace qv::chartbuilder {

namespace {

// Fixed-point with the German locale, two decimals unless told otherwise: 7.456 becomes "7,46",
// and number(12345.6, 0) drops the decimals.
QString number(double value, int decimals = 2) {
    return fieldvalue::germanLocale().toString(value, 'f', decimals);
}

// The locale set here with localized numbers makes the axis labels use the decimal comma too. No
// animation means a redraw shows the new chart at once.
QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocale(fieldvalue::germanLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// The format is printf-style; the default gives one decimal, and integer axes pass "%.0f".
QValueAxis* valueAxis(const QString& title, const char* format = "%.1f") {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QString::fromLatin1(format));
    return axis;
}

// Two-digit month, a dot, four-digit year, in the order of `months`, so label i belongs to bar i
// of every set.
QStringList monthLabels(const QList<QDate>& months) {
    QStringList labels;
    for (const QDate& month : months)
        labels << month.toString(QStringLiteral("MM.yyyy"));
    return labels;
}

// Shows "set label, category: value unit" while the bar is hovered and hides it on leaving; the
// categories are captured by value, and an index past their end gives an empty category through
// value().
void showOnHover(QBarSet* set, const QStringList& categories, const QString& unit) {
    QObject::connect(set, &QBarSet::hovered, set, [set, categories, unit](bool status, int index) {
        if (!status) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), QStringLiteral("%1, %2: %3 %4")
                                               .arg(set->label(), categories.value(index),
                                                    number(set->at(index)), unit));
    });
}

// Ten percent of headroom above the highest bar or point, so 50 gives 55; with no data or nothing
// above zero the top is 1.0, so the axis never has a zero span.
double axisTop(double highest) {
    return highest <= 0.0 ? 1.0 : highest * 1.1;
}

// applyNiceNumbers rounds both ends to round tick steps, so the top can end up above axisTop's
// value.
void setValueRange(QValueAxis* axis, double highest) {
    axis->setRange(0.0, axisTop(highest));
    axis->applyNiceNumbers();
}

// Month labels stand slanted when many months share the width.
QBarCategoryAxis* monthAxis(const QStringList& categories) {
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    axis->setTitleText(QStringLiteral("Monat"));
    // Seven months or more turn the labels to -45 degrees.
    if (categories.size() > 6)
        axis->setLabelsAngle(-45);
    return axis;
}

} // namespace

// Each refuelling becomes a scatter point of its l/100 km, placed over the odometer reading or
// over its date; a flat line at the mean runs across the whole x range.
QChart* consumptionChart(const charts::Consumption& data) {
    QChart* chart = newChart(QStringLiteral("Verbrauch je Tankvorgang"));
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("Verbrauch (l/100 km)"));
    points->setMarkerSize(8);
    auto* mean = new QLineSeries;
    mean->setName(QStringLiteral("Mittelwert %1 l/100 km").arg(number(data.mean)));
    // With no points these defaults still give the axis a span of 0 to 1 before the margin.
    double first = 0.0, last = 1.0, highest = 0.0;
    for (const charts::ConsumptionPoint& p : data.points) {
        // The date is placed at noon local time, so turning the x value back into a date, as the
        // tool tip does, lands on the same day.
        const double x = data.overOdometer
                             ? double(p.odometer)
                             : double(QDateTime(p.date, QTime(12, 0)).toMSecsSinceEpoch());
        points->append(x, p.consumption);
        highest = std::max(highest, p.consumption);
    }
    // The ends come from the first and the last point as they were appended. If they coincide, for
    // a single point say, the span is widened by 1 km or by one day in milliseconds.
    if (!data.points.isEmpty()) {
        first = points->at(0).x();
        last = points->at(points->count() - 1).x();
        if (last <= first)
            last = first + (data.overOdometer ? 1.0 : 86400000.0);
    }
    // A little room on both sides, so the outer points are not cut.
    const double margin = (last - first) * 0.03;
    // The margin is 3 % of the span: 10000 to 12000 km becomes 9940 to 12060.
    first -= margin;
    last += margin;
    // Two points at the widened ends make the mean line reach both edges of the plot.
    mean->append(first, data.mean);
    mean->append(last, data.mean);
    chart->addSeries(points);
    chart->addSeries(mean);
    QAbstractAxis* xAxis = nullptr;
    if (data.overOdometer) {
        auto* axis = valueAxis(QStringLiteral("Km-Stand"), "%.0f");
        axis->setRange(first, last);
        xAxis = axis;
    } else {
        auto* axis = new QDateTimeAxis;
        axis->setTitleText(QStringLiteral("Datum"));
        axis->setFormat(QStringLiteral("dd.MM.yyyy"));
        axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)),
                       QDateTime::fromMSecsSinceEpoch(qint64(last)));
        xAxis = axis;
    }
    QValueAxis* yAxis = valueAxis(QStringLiteral("l/100 km"));
    setValueRange(yAxis, highest);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // attachAxis works only with axes the chart already holds, so this comes after both addAxis
    // calls; each series is tied to both axes so that they share one scale.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(points), static_cast<QAbstractSeries*>(mean)}) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    // Only a copy of the flag goes into the lambda; `data` is a reference that is gone once this
    // returns, while the connection stays.
    const bool overOdometer = data.overOdometer;
    QObject::connect(
        points, &QScatterSeries::hovered, points, [overOdometer](const QPointF& point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // The tool tip gives the odometer reading without decimals or the date as dd.MM.yyyy,
            // then the consumption.
            const QString where = overOdometer
                                      ? QStringLiteral("Km-Stand %1").arg(number(point.x(), 0))
                                      : QDateTime::fromMSecsSinceEpoch(qint64(point.x()))
                                            .date()
                                            .toString(QStringLiteral("dd.MM.yyyy"));
            QToolTip::showText(QCursor::pos(),
                               QStringLiteral("%1: %2 l/100 km").arg(where, number(point.y())));
        });
    return chart;
}

// One stacked set per kind of cost, each holding one value per month; amounts is indexed as
// [kind][month] and must cover every kind and month.
QChart* costsChart(const charts::MonthlyCosts& data) {
    QChart* chart = newChart(QStringLiteral("Kosten je Monat"));
    auto* series = new QStackedBarSeries;
    const QStringList categories = monthLabels(data.months);
    // The bars stack, so the axis must fit the month totals rather than single amounts: 30 and 50
    // DM in one month make 80, and the top becomes 88 before nice numbers.
    QList<double> monthTotals(data.months.size(), 0.0);
    for (qsizetype k = 0; k < data.kinds.size(); ++k) {
        auto* set = new QBarSet(data.kinds[k]);
        for (qsizetype m = 0; m < data.months.size(); ++m) {
            set->append(data.amounts[k][m]);
            monthTotals[m] += data.amounts[k][m];
        }
        showOnHover(set, categories, QStringLiteral("DM"));
        series->append(set);
    }
    chart->addSeries(series);
    auto* xAxis = monthAxis(categories);
    QValueAxis* yAxis = valueAxis(QStringLiteral("DM"), "%.0f");
    // No months give 0, which axisTop turns into a top of 1.
    setValueRange(yAxis, monthTotals.isEmpty()
                             ? 0.0
                             : *std::max_element(monthTotals.begin(), monthTotals.end()));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    return chart;
}

// A single set of one value per entry of data.km, meant to line up with data.months; a value past
// the end of the labels gets an empty category in its tool tip.
QChart* kilometresChart(const charts::MonthlyKm& data) {
    QChart* chart = newChart(QStringLiteral("Kilometer je Monat"));
    auto* series = new QBarSeries;
    const QStringList categories = monthLabels(data.months);
    auto* set = new QBarSet(QStringLiteral("Kilometer"));
    for (double km : data.km)
        set->append(km);
    showOnHover(set, categories, QStringLiteral("km"));
    series->append(set);
    chart->addSeries(series);
    auto* xAxis = monthAxis(categories);
    QValueAxis* yAxis = valueAxis(QStringLiteral("km"), "%.0f");
    setValueRange(yAxis,
                  data.km.isEmpty() ? 0.0 : *std::max_element(data.km.begin(), data.km.end()));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    return chart;
}

// Above `limit`, only the first and the last limit / 2 entries of `data` are kept, in the order
// given: 45 vehicles with limit 30 show 15 + 15, and an odd limit of 31 still shows 30.
QChart* fleetChart(const QList<charts::VehicleFigures>& data, int limit) {
    QList<charts::VehicleFigures> shown = data;
    QString title = QStringLiteral("Fuhrpark: Verbrauch und Kosten je Fahrzeug");
    if (shown.size() > limit) {
        shown = data.mid(0, limit / 2) + data.mid(data.size() - limit / 2);
        title += QStringLiteral(" (die %1 höchsten und niedrigsten von %2)")
                     .arg(limit / 2)
                     .arg(data.size());
    }
    // Bars across, the highest consumption on top: the plates keep their room.
    std::reverse(shown.begin(), shown.end());
    QChart* chart = newChart(title);
    auto* series = new QHorizontalBarSeries;
    auto* consumption = new QBarSet(QStringLiteral("Ø Verbrauch (l/100 km)"));
    auto* costs = new QBarSet(QStringLiteral("Kosten je 100 km (DM)"));
    QStringList plates;
    double highest = 0.0;
    for (const charts::VehicleFigures& v : std::as_const(shown)) {
        plates << v.plate;
        consumption->append(v.meanConsumption);
        costs->append(v.costsPer100Km);
        // Both sets share one value axis, so its top must fit the larger of the two figures of
        // every vehicle.
        highest = std::max({highest, v.meanConsumption, v.costsPer100Km});
    }
    showOnHover(consumption, plates, QStringLiteral("l/100 km"));
    showOnHover(costs, plates, QStringLiteral("DM/100 km"));
    series->append(consumption);
    series->append(costs);
    chart->addSeries(series);
    // The plates are the categories on the left, and the values run along the bottom.
    auto* plateAxis = new QBarCategoryAxis;
    plateAxis->append(plates);
    QValueAxis* valueAxisOfChart = valueAxis(QStringLiteral("je 100 km"));
    setValueRange(valueAxisOfChart, highest);
    chart->addAxis(plateAxis, Qt::AlignLeft);
    chart->addAxis(valueAxisOfChart, Qt::AlignBottom);
    series->attachAxis(plateAxis);
    series->attachAxis(valueAxisOfChart);
    return chart;
}

} // namespace qv::chartbuilder
