#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class DataSet;

// The check that runs after a vehicle is saved: is the assigned driver allowed
// to drive it? A vehicle names its driver by the person's display name
// `Anzeige`, its licence class by the name of one of the person's class fields.
namespace drivercheck {

inline const QString NoDriverText = QStringLiteral("Diesem Fahrzeug wurde kein Fahrer zugeordnet");
inline const QString UnsuitableText =
    QStringLiteral("Dieser Fahrer scheint ungeeignet für dieses Fahrzeug zu sein.");

// The logical fields of a person that a vehicle's `Klasse` may name.
const QStringList& classFieldNames();

} // namespace drivercheck

// What a vehicle asks of its driver.
struct DriverRequirements {
    QString driver;       // `Fahrer`: the person's `Anzeige`
    bool passengers;      // `Personen`: needs `KlPers`
    bool heavy;           // `Schwertrans`: needs `KlSchwer`
    QString licenceClass; // `Klasse`: the name of a class field
    QString further1;     // `Weitere1`
    QString further2;     // `Weitere2`

    // The current record of a vehicle list; nullopt when the list lacks one of
    // the fields (a query result with a field list of its own).
    static std::optional<DriverRequirements> ofVehicle(const DataSet& vehicle);
};

enum class Suitability {
    Suitable,
    Unsuitable,
    // The vehicle's `Klasse` names no class field (empty, for instance): the
    // check cannot judge the driver and says nothing.
    ClassUnknown,
};

// Judges the person in row `row` of `persons`.
Suitability judgeDriver(const DriverRequirements& vehicle, const DataSet& persons, int row);

// The first row of `persons`, in table order, whose `Anzeige` equals `driver`
// exactly (letter case included); -1 when none does.
int findDriver(const DataSet& persons, const QString& driver);

// The whole check for the current vehicle: the warnings to show, in order.
// Leaves `persons` on the matching person, or at its end when none matched;
// a persons table in the middle of an edit is left where it is.
QStringList driverWarnings(const DataSet& vehicle, DataSet& persons);

} // namespace qv
