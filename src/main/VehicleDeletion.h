#pragma once

#include <QString>

namespace qv {

// The question before a vehicle is deleted: its appointments, tax, trip, fuel,
// repair and cash-book rows stay behind and turn up under any later vehicle
// with the same plate. Lines end in a carriage return.
inline const QString VehicleDeleteQuestion =
    QStringLiteral("Beim Löschen eines Datensatzes kann zu Problemen bei \r"
                   "Abfragen und Auswertungen kommen.\r"
                   "Soll die Löschung wirklich vorgenommen werden ?");

} // namespace qv
