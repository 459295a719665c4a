/*
 * Builds the repair tab's SQL from its filter and sums the result's costs and repair days, either
 * by an aggregate over the whole query or by walking any data set; the labels use the shared
 * caption helpers.
 */
#include "evaluations/RepairEvaluation.h"

#include "evaluations/TotalLabels.h"
#include "store/LocalSql.h"
#include "store/Query.h"

#include <cmath>

namespace qv::repairs {

QString sqlText(const Filter& filter) {
    QString sql = QStringLiteral("SELECT * FROM Reparatur ");
    if (filter.byPeriod) {
        sql += QStringLiteral("WHERE Datum >= ") + quoteSqlValue(filter.from);
        sql += QStringLiteral(" and Datum <= ") + quoteSqlValue(filter.to);
    }
    if (filter.thisVehicleOnly) {
        // The vehicle condition joins with AND after a period, else opens the WHERE clause.
        sql += filter.byPeriod ? QStringLiteral(" AND ") : QStringLiteral("WHERE ");
        sql += QStringLiteral("Kennzeichen = ") + quoteSqlValue(filter.plate);
    }
    return sql;
}

Totals totals(const Query& result) {
    const QVariantList values = result.aggregate(
        {QStringLiteral("TOTAL(\"Kosten\")"), QStringLiteral("TOTAL(\"Reparaturtage\")")});
    // SQLite's TOTAL gives 0.0 for no rows or only empty values; the day sum is rounded to the
    // nearest whole number.
    return {values.value(0).toDouble(), qint64(std::llround(values.value(1).toDouble()))};
}

Totals totalsOfRows(DataSet& rows) {
    Totals t;
    for (rows.first(); !rows.eof(); rows.next()) {
        t.costs += rows.asFloat(QStringLiteral("Kosten"));
        t.days += rows.asInteger(QStringLiteral("Reparaturtage"));
    }
    return t;
}

QString costsLabel(double costs) {
    return totals::money(costs);
}

QString daysLabel(qint64 days) {
    return totals::days(days);
}

} // namespace qv::repairs
