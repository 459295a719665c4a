#pragma once

#include <QString>

namespace qv {

class DataSet;
class Query;

// The cash-book evaluation of the tab "Ausgaben": which expenses it selects
// and their total.
namespace cashbook {

// The three option buttons of the panel: exactly one is selected, so the kind
// and the period never filter together.
enum class Choice {
    Nothing, // "Keine Besonderheiten"
    Kind,    // "Bestimmte Ausgabenart:"
    Period,  // "Bestimmter Zeitraum"
};

struct Filter {
    Choice choice = Choice::Nothing;
    QString kind; // the whole kind, matched exactly
    QString from; // the date edits' texts, DD.MM.YYYY, as they stand
    QString to;
    bool thisVehicleOnly = true; // "Nur dieses Fahrzeug": by plate, not by number
    QString plate;               // the current vehicle's Kennzeichen
};

// "SELECT * FROM Kasse " with the kind or the period condition (both days
// included), then the vehicle condition; every value quoted for the local dialect.
QString sqlText(const Filter& filter);

// The sum of `Betrag` (empty adds 0; an empty result gives 0). `total`
// computes in SQLite over the whole result; `totalOfRows` walks any data set
// (left at its end).
double total(const Query& result);
double totalOfRows(DataSet& rows);

QString totalLabel(double total); // "14,75 DM"
inline constexpr const char* InitialLabel = "0,00 DM";
inline constexpr const char* EditModeLabel = "DM"; // after "Bearbeiten": no blank before it

} // namespace cashbook
} // namespace qv
