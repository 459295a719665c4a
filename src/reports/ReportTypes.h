#pragma once

#include <QColor>
#include <QFont>
#include <QPen>

namespace qv {

// The band types; the position is the index of a run's band lists.
enum class TBandType {
    rbTitle,
    rbPageHeader,
    rbDetail,
    rbPageFooter,
    rbSummary,
    rbGroupHeader,
    rbGroupFooter,
    rbSubDetail,
    rbColumnHeader,
    rbOverlay
};
constexpr int bandTypeCount = 10;

enum class TPGAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TPGSysDataType {
    pgsTime,
    pgsDate,
    pgsDateTime,
    pgsPageNumber,
    pgsReportTitle,
    pgsDetailCount,
    pgsDetailNo
};
enum class TPGCalcOperation { pgcSUM, pgcCOUNT, pgcMAX, pgcMIN, pgcAVERAGE };
enum class TPGShapeType {
    pgsRectangle,
    pgsCircle,
    pgsVertLine,
    pgsHorLine,
    pgsTopAndBottom,
    pgsRightAndLeft
};
enum class TPGRuler { pgrNone, pgrInchesH, pgrInchesV, pgrInchesHV, pgrCmH, pgrCmV, pgrCmHV };

// The font of a band or a text control: typeface, size and style, and the
// colour its texts are drawn in (black unless set).
class TPGFont : public QFont {
public:
    TPGFont() = default;
    TPGFont(const QFont& font, const QColor& color = Qt::black) : QFont(font), Color(color) {}
    QColor Color = Qt::black;
};

// Which edges of a band or of the page get a line, and with which pen. A
// pen width of 0 or less draws nothing.
struct TPGFrame {
    QPen Pen{Qt::black, 1};
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
};

} // namespace qv
