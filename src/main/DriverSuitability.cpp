/*
 * Decides whether the driver assigned to a vehicle may drive it, and builds the warnings shown
 * after saving. ofVehicle reads the requirements from the vehicle's current record, findDriver
 * locates the person by display text, and judgeDriver compares the person's class flags and permit
 * texts with those requirements. driverWarnings chains the three and also repositions the persons
 * data set unless it is being edited. Missing fields lead to no judgement or no warning rather
 * than to an error.
 */
#include "main/DriverSuitability.h"

#include "store/DataSet.h"
#include "store/FieldValue.h"

namespace qv {

namespace drivercheck {

// Built once on first call and shared by every later caller.
const QStringList& classFieldNames() {
    static const QStringList names{
        QStringLiteral("Klasse 1"), QStringLiteral("Klasse 1a"), QStringLiteral("Klasse 1b"),
        QStringLiteral("Klasse 2"), QStringLiteral("Klasse 3"),  QStringLiteral("Klasse 4"),
        QStringLiteral("Klasse 5"),
    };
    return names;
}

} // namespace drivercheck

namespace {

// True for an empty list; false as soon as one name is missing.
bool hasFields(const DataSet& data, const QStringList& names) {
    for (const QString& name : names) {
        if (data.fieldIndex(name) < 0)
            return false;
    }
    return true;
}

// An unknown field reads as an empty string instead of failing.
QString textAt(const DataSet& data, int row, const QString& name) {
    const int f = data.fieldIndex(name);
    return f < 0 ? QString() : fieldvalue::asString(data.field(f), data.storedValueAt(row, f));
}

// An unknown field counts as false. So if the persons set lacks KlPers, every vehicle needing
// passengers judges its driver unsuitable.
bool flagAt(const DataSet& data, int row, const QString& name) {
    const int f = data.fieldIndex(name);
    return f >= 0 && fieldvalue::asBoolean(data.storedValueAt(row, f));
}

// A further requirement is met when the person holds exactly that text in
// one of the two permit fields; an empty requirement is met only by an empty
// permit field. (So a driver with two permits is warned about for a vehicle
// that asks for fewer; the warning never stops the save.)
bool furtherRequirementMet(const QString& requirement, const QString& permit1,
                           const QString& permit2) {
    // Plain case-sensitive comparison: "ADR" does not meet "adr".
    return requirement == permit1 || requirement == permit2;
}

// Field names compare as the table engine compares them: without regard to case.
bool isClassField(const QString& name) {
    return drivercheck::classFieldNames().contains(name, Qt::CaseInsensitive);
}

} // namespace

// Needs an active list standing on a record and all six fields. Personen and Schwertrans are read
// as booleans, the rest as text.
std::optional<DriverRequirements> DriverRequirements::ofVehicle(const DataSet& vehicle) {
    static const QStringList needed{
        QStringLiteral("Fahrer"), QStringLiteral("Personen"), QStringLiteral("Schwertrans"),
        QStringLiteral("Klasse"), QStringLiteral("Weitere1"), QStringLiteral("Weitere2"),
    };
    if (!vehicle.isActive() || vehicle.recNo() < 0 || !hasFields(vehicle, needed))
        return std::nullopt;
    const int row = vehicle.recNo();
    return DriverRequirements{
        textAt(vehicle, row, QStringLiteral("Fahrer")),
        flagAt(vehicle, row, QStringLiteral("Personen")),
        flagAt(vehicle, row, QStringLiteral("Schwertrans")),
        textAt(vehicle, row, QStringLiteral("Klasse")),
        textAt(vehicle, row, QStringLiteral("Weitere1")),
        textAt(vehicle, row, QStringLiteral("Weitere2")),
    };
}

Suitability judgeDriver(const DriverRequirements& vehicle, const DataSet& persons, int row) {
    // Both checks are needed: the name must be one of the class fields, and the persons set must
    // actually have that field. For example, an empty Klasse gives ClassUnknown.
    if (!isClassField(vehicle.licenceClass) || persons.fieldIndex(vehicle.licenceClass) < 0)
        return Suitability::ClassUnknown;
    // Any one of three failures is enough: passengers without KlPers, heavy transport without
    // KlSchwer, or the named class flag not set.
    const bool unsuitable =
        (vehicle.passengers && !flagAt(persons, row, QStringLiteral("KlPers"))) ||
        (vehicle.heavy && !flagAt(persons, row, QStringLiteral("KlSchwer"))) ||
        !flagAt(persons, row, vehicle.licenceClass);
    if (unsuitable)
        return Suitability::Unsuitable;
    const QString permit1 = textAt(persons, row, QStringLiteral("Weiter1"));
    const QString permit2 = textAt(persons, row, QStringLiteral("Weiter2"));
    // Each further requirement is checked on its own, so both may be met by the same permit field.
    if (!furtherRequirementMet(vehicle.further1, permit1, permit2) ||
        !furtherRequirementMet(vehicle.further2, permit1, permit2))
        return Suitability::Unsuitable;
    return Suitability::Suitable;
}

// Returns -1 for an inactive set or one without Anzeige. Rows are compared by the display text of
// the stored value.
int findDriver(const DataSet& persons, const QString& driver) {
    const int f = persons.fieldIndex(QStringLiteral("Anzeige"));
    if (!persons.isActive() || f < 0)
        return -1;
    for (int row = 0; row < persons.recordCount(); ++row) {
        if (fieldvalue::asString(persons.field(f), persons.storedValueAt(row, f)) == driver)
            return row;
    }
    return -1;
}

// Without readable requirements there are no warnings at all, not even the missing-driver one. An
// empty driver name still goes on to the search, which can match a person whose Anzeige is empty.
QStringList driverWarnings(const DataSet& vehicle, DataSet& persons) {
    const std::optional<DriverRequirements> needs = DriverRequirements::ofVehicle(vehicle);
    if (!needs)
        return {};
    QStringList warnings;
    if (needs->driver.isEmpty())
        warnings.append(drivercheck::NoDriverText);
    // With an inactive persons set, only the missing-driver warning can be given.
    if (!persons.isActive())
        return warnings;

    const int row = findDriver(persons, needs->driver);
    // The persons window may be showing an unsaved change: leave it alone.
    if (!persons.isEditing()) {
        if (row >= 0)
            persons.moveTo(row);
        else
            persons.last();
    }
    // ClassUnknown adds no warning, and neither does a driver that was not found.
    if (row >= 0 && judgeDriver(*needs, persons, row) == Suitability::Unsuitable)
        warnings.append(drivercheck::UnsuitableText);
    return warnings;
}

} // namespace qv
