#pragma once

#include <QString>

namespace qv {

// Whether `text` is a time of day as the trip log keeps it: "HH:MM", hours
// 00 to 23, minutes 00 to 59.
bool isTripTime(const QString& text);

// Throws EngineError naming `field` when `text` is neither empty nor a time
// of day.
void checkTripTime(const QString& field, const QString& text);

} // namespace qv
