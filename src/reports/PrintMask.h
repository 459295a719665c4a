#pragma once

#include <QString>

namespace qv {

// Formats a number by a numeric picture: "0" a digit always shown, "#" a
// digit shown when significant, "." the decimal separator, "," thousands
// grouping. Separators are the German ones (decimal comma, group dot). An
// empty mask gives the shortest exact text.
QString formatByPrintMask(double value, const QString& mask);

} // namespace qv
