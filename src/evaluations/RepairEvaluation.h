#pragma once

#include <QString>

namespace qv {

class DataSet;
class Query;

// The repair evaluation of the tab "Reparaturen": which repairs it selects and
// their total costs and days.
namespace repairs {

// The choices of the tab's top panel.
struct Filter {
    bool byPeriod = false; // "Bestimmter Zeitraum"
    QString from;          // the date edits' texts, DD.MM.YYYY, as they stand
    QString to;
    bool thisVehicleOnly = true; // "Nur dieses Fahrzeug"
    QString plate;               // the current vehicle's Kennzeichen
};

// "SELECT * FROM Reparatur " with the period condition (both days included),
// then the vehicle condition; every value quoted for the local dialect.
QString sqlText(const Filter& filter);

struct Totals {
    double costs = 0.0; // sum of `Kosten`
    qint64 days = 0;    // sum of `Reparaturtage`
};

// Empty values add 0; an empty result gives 0 and 0. `totals` computes in
// SQLite over the whole result; `totalsOfRows` walks any data set (left at its end).
Totals totals(const Query& result);
Totals totalsOfRows(DataSet& rows);

QString costsLabel(double costs); // "120,50 DM"
QString daysLabel(qint64 days);   // "5 Tage"
inline constexpr const char* InitialCostsLabel = "0,00 DM";
inline constexpr const char* InitialDaysLabel = "0 Tage";
inline constexpr const char* EditModeCostsLabel = " DM"; // after "Bearbeiten"
inline constexpr const char* EditModeDaysLabel = " Tage";

} // namespace repairs
} // namespace qv
