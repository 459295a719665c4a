#pragma once

#include "evaluations/ChartData.h"

class QChart;

namespace qv::chartbuilder {

// Qt charts of the figures, German throughout: axis titles, decimal comma,
// dates DD.MM.YYYY, the value of a point or bar as its tool tip on hover.
QChart* consumptionChart(const charts::Consumption& data);
QChart* costsChart(const charts::MonthlyCosts& data);
QChart* kilometresChart(const charts::MonthlyKm& data);
// At most `limit` vehicles: the highest and the lowest half each.
QChart* fleetChart(const QList<charts::VehicleFigures>& data, int limit = 30);

} // namespace qv::chartbuilder
