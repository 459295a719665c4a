#pragma once

#include <QString>
#include <optional>

namespace qv {

class DataSet;
class Query;
class Table;

// The fuel evaluation of the tab "Tanken": which refuellings it selects, the
// mean consumption of the selection, and the consumption of each refuelling.
namespace fuel {

// The choices of the tab's top panel.
struct Filter {
    bool byDriver = false; // "Dieser Fahrer"
    QString driver;
    bool thisVehicleOnly = true; // "Nur dieses Fahrzeug"
    QString plate;               // the current vehicle's Kennzeichen
};

// "SELECT * FROM Tanken " with the driver condition, then the vehicle
// condition; every value quoted for the local dialect.
QString sqlText(const Filter& filter);

// The plain mean of the stored `Durchschnitt` values of the result: empty
// values count as 0, and an empty result as one row of 0. Computed in SQLite
// over the whole result, without reading its rows.
double meanConsumption(const Query& result);
// The same mean by walking the rows of any data set (left at its end).
double meanConsumptionOfRows(DataSet& rows);

QString meanLabel(double mean); // "7,85 l"
inline constexpr const char* InitialLabel = "0,00 l";
inline constexpr const char* EditModeLabel = " l"; // after "Bearbeiten"

// Litres per 100 km, rounded to two decimals; nullopt without kilometres.
// `km` is the distance as a whole number (see storeConsumptions).
std::optional<double> consumptionPer100Km(double litres, qint64 km);

struct ConsumptionPass {
    int updated = 0;
    int skipped = 0; // refuellings without kilometres: their Durchschnitt is left empty
};

// Stores the consumption of every refuelling the table object shows into its
// `Durchschnitt`, one post per record. `Km` counts as its nearest whole
// number (halves to the even neighbour); a refuelling whose `Km` comes to 0
// is skipped and its `Durchschnitt` emptied, as a stale figure would mislead.
// An engine error ends the pass; the records before keep their new values.
ConsumptionPass storeConsumptions(Table& log);

// What the user is told after a pass that skipped refuellings; empty if none.
QString skippedMessage(int skipped);

} // namespace fuel
} // namespace qv
