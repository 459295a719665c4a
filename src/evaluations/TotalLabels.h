#pragma once

#include <QString>

namespace qv::totals {

// The captions of the evaluation labels: two decimals with the German decimal
// comma ("0.00") or a plain whole number, then the unit.
QString litres(double value); // "7,85 l"
QString money(double value);  // "120,50 DM"
QString days(qint64 value);   // "5 Tage"

} // namespace qv::totals
