#include "evaluations/FuelEvaluation.h"

#include "evaluations/TotalLabels.h"
#include "store/FieldValue.h"
#include "store/LocalSql.h"
#include "store/Query.h"
#include "store/Table.h"

#include <charconv>
#include <cmath>

namespace qv::fuel {

namespace {

const QString Durchschnitt = QStringLiteral("Durchschnitt");

// The value as the per-record format "#####.##" writes it and reading the text
// back gives it: at most two decimals.
double roundedToTwoDecimals(double value) {
    // Exactly what formatting with two decimals and reading back gives, without
    // a text object: the fleet chart does this a million times.
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    double rounded = 0.0;
    std::from_chars(text, written.ptr, rounded);
    return rounded == 0.0 ? 0.0 : rounded; // no "-0"
}

void storeDurchschnitt(Table& log, const QVariant& value) {
    log.edit();
    log.setValue(Durchschnitt, value);
    log.post();
}

} // namespace

QString sqlText(const Filter& filter) {
    QString sql = QStringLiteral("SELECT * FROM Tanken ");
    if (filter.byDriver)
        sql += QStringLiteral("WHERE Fahrer = ") + quoteSqlValue(filter.driver);
    if (filter.thisVehicleOnly) {
        sql += filter.byDriver ? QStringLiteral(" AND ") : QStringLiteral("WHERE ");
        sql += QStringLiteral("Kennzeichen = ") + quoteSqlValue(filter.plate);
    }
    return sql;
}

double meanConsumption(const Query& result) {
    const QVariantList values =
        result.aggregate({QStringLiteral("TOTAL(\"Durchschnitt\")"), QStringLiteral("COUNT(*)")});
    const double sum = values.value(0).toDouble();
    const qint64 count = std::max<qint64>(values.value(1).toLongLong(), 1);
    return sum / double(count);
}

double meanConsumptionOfRows(DataSet& rows) {
    double sum = 0.0;
    qint64 count = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        sum += rows.asFloat(Durchschnitt);
        ++count;
    }
    return count == 0 ? 0.0 : sum / double(count);
}

QString meanLabel(double mean) {
    return totals::litres(mean);
}

std::optional<double> consumptionPer100Km(double litres, qint64 km) {
    if (km == 0)
        return std::nullopt;
    return roundedToTwoDecimals(litres * 100.0 / double(km));
}

namespace {

ConsumptionPass storeConsumptionsRecordByRecord(Table& log) {
    ConsumptionPass pass;
    for (log.first(); !log.eof(); log.next()) {
        const double litres = log.asFloat(QStringLiteral("Liter"));
        const qint64 km = log.asInteger(QStringLiteral("Km"));
        if (const std::optional<double> consumption = consumptionPer100Km(litres, km)) {
            storeDurchschnitt(log, *consumption);
            ++pass.updated;
        } else {
            if (!log.storedValue(log.requireField(Durchschnitt)).isNull())
                storeDurchschnitt(log, QVariant());
            ++pass.skipped;
        }
    }
    return pass;
}

} // namespace

ConsumptionPass storeConsumptions(Table& log) {
    // One transaction for the whole pass: one disk sync instead of one a
    // record; a failure leaves every record as it was.
    log.beginTransaction();
    ConsumptionPass pass;
    try {
        pass = storeConsumptionsRecordByRecord(log);
    } catch (...) {
        log.rollbackTransaction();
        throw;
    }
    log.commitTransaction();
    return pass;
}

QString skippedMessage(int skipped) {
    if (skipped <= 0)
        return {};
    if (skipped == 1)
        return QStringLiteral("1 Tankvorgang ohne Kilometer wurde übersprungen; sein "
                              "Durchschnitt bleibt leer.");
    return QStringLiteral("%1 Tankvorgänge ohne Kilometer wurden übersprungen; ihr "
                          "Durchschnitt bleibt leer.")
        .arg(skipped);
}

} // namespace qv::fuel
