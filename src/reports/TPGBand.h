#pragma once

#include "reports/ReportTypes.h"
#include "reports/TPGComponent.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <functional>

namespace qv {

class TPGDBCalc;
class TPGPrintable;

// A horizontal band of a report form.
class TPGBand : public TPGComponent {
public:
    TPGBand();

    TBandType BandType = TBandType::rbTitle;
    QColor Color = Qt::white;
    bool Enabled = true;
    bool ForceNewPage = false;
    TPGFrame Frame;
    TPGFont Font;
    bool ParentFont = true;
    TPGRuler Ruler = TPGRuler::pgrNone; // a design guide, never printed
    int Height = 20;

    TPGBand* linkBand() const { return m_linkBand; }
    // A band that must stay on the same page as this one; never itself.
    void setLinkBand(TPGBand* band) { m_linkBand = band == this ? nullptr : band; }

    std::function<void(TPGBand& sender, bool& printBand)> BeforePrint;
    std::function<void(TPGBand& sender, bool bandPrinted)> AfterPrint;

    // Run state: the band's controls in form order, the calculations it
    // resets, and its height for the current print.
    QList<TPGPrintable*> children;
    QList<TPGDBCalc*> resetList;
    int printHeight = 0;

private:
    TPGBand* m_linkBand = nullptr;
};

} // namespace qv
