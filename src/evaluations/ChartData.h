#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The figures behind the charts of the window "Diagramme", for one vehicle
// or the whole fleet over a period, read from the data folder.
namespace charts {

struct Scope {
    QString plate; // empty: the whole fleet
    QDate from;    // both invalid: every row, dated or not
    QDate to;
    bool hasPeriod() const { return from.isValid() && to.isValid(); }
};

// Consumption of each refuelling in l/100 km as the fuel evaluation's pass
// works it out; refuellings it skips (no kilometres) are left out.
struct ConsumptionPoint {
    QString plate;
    QDate date;
    qint64 odometer = 0;
    double consumption = 0.0;
};
struct Consumption {
    QList<ConsumptionPoint> points; // by date, or by odometer (see overOdometer)
    double mean = 0.0;              // of the points; 0 without any
    bool overOdometer = false;      // some refuelling has no date
};
Consumption consumption(const QString& folder, const Scope& scope);

// Costs per month stacked by kind: fuel, repairs, then the cash-book kinds.
struct MonthlyCosts {
    QList<QDate> months;          // first day of each month, without gaps
    QStringList kinds;            // "Kraftstoff", "Reparaturen", cash-book kinds in German order
    QList<QList<double>> amounts; // [kind][month]
    double total(int kind) const;
};
MonthlyCosts costsPerMonth(const QString& folder, const Scope& scope);

// Kilometres per month: the kilometres of the dated refuellings.
struct MonthlyKm {
    QList<QDate> months;
    QList<double> km;
};
MonthlyKm kmPerMonth(const QString& folder, const Scope& scope);

// The fleet view: each vehicle's mean consumption (as the consumption chart)
// and its costs (fuel, repairs, cash book) per 100 km driven, sorted by mean
// consumption, highest first. Vehicles without kilometres are left out.
struct VehicleFigures {
    QString plate;
    double meanConsumption = 0.0;
    double costsPer100Km = 0.0;
    double km = 0.0;
    double costs = 0.0;
};
QList<VehicleFigures> fleet(const QString& folder, const Scope& scope);

inline const QString FuelKind = QStringLiteral("Kraftstoff");
inline const QString RepairKind = QStringLiteral("Reparaturen");

} // namespace charts
} // namespace qv
