/*
 * Attaches header and footer bands to a group. A band still typed as title gets the matching group
 * type, and other types are kept.
 */
#include "reports/TPGGroup.h"

#include "reports/TPGBand.h"

namespace qv {

void TPGGroup::setHeaderBand(TPGBand* band) {
    m_header = band;
    if (band && band->BandType == TBandType::rbTitle)
        band->BandType = TBandType::rbGroupHeader;
}

void TPGGroup::setFooterBand(TPGBand* band) {
    m_footer = band;
    if (band && band->BandType == TBandType::rbTitle)
        band->BandType = TBandType::rbGroupFooter;
}

} // namespace qv
