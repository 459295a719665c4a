/*
 * Bands start in a 10-point Arial font, and their print height starts at the design height.
 */
#include "reports/TPGBand.h"

namespace qv {

TPGBand::TPGBand() : Font(QStringLiteral("Arial"), 10) {
    printHeight = Height;
}

} // namespace qv
