#pragma once

#include <QDate>
#include <QString>

namespace qv {

// Fills the empty tables of `folder` with a believable German sample fleet:
// about 25 vehicles, 12 drivers, a year of appointments around `today` (some
// due this month and next), tax and insurance, trips, refuellings, repairs,
// cash-book entries and the template lists. The same `today` gives the same
// fleet. Throws EngineError.
void fillDemoFleet(const QString& folder, const QDate& today);

} // namespace qv
