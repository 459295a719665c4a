#pragma once

#include <QString>

namespace qv {

// The files of the tip of the day in the tips folder: the index
// "TipOfTheDay.ini" (section "COUNT", key "COUNT") and one text per tip,
// "<n>_<letter>.rtf" or else "<n>_<letter>.txt".
namespace tipfiles {

inline const QString IndexFile = QStringLiteral("TipOfTheDay.ini");

// The number of tips the index names; 0 without a folder, without a readable
// index or without a usable count.
int tipCount(const QString& folder);

// The file that holds tip `number` in the language `letter`: the ".rtf" file
// when it exists, else the ".txt" file when that exists, else empty.
QString tipFile(const QString& folder, int number, const QString& letter);

} // namespace tipfiles

} // namespace qv
