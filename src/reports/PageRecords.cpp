#include "reports/PageRecords.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace qv::reportfile {

namespace {

// Reads the big-endian values of one record; a read past its end fails the
// reader, and every later read fails too.
class RecordReader {
public:
    RecordReader(const char* record, qint64 length) : record_(record), length_(length) {}

    bool ok() const { return ok_; }
    qint64 left() const { return ok_ ? length_ - pos_ : 0; }

    template <typename T> T read() {
        if (!take(sizeof(T)))
            return T{};
        return qFromBigEndian<T>(record_ + pos_ - qint64(sizeof(T)));
    }
    double readDouble() {
        const quint64 bits = read<quint64>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    bool skip(qint64 bytes) { return take(bytes); }
    // A string: its byte count (all ones: a null string), then its bytes.
    bool skipString() {
        const quint32 bytes = read<quint32>();
        return bytes == 0xffffffff || skip(bytes);
    }
    bool fail() { return ok_ = false; }

private:
    bool take(qint64 bytes) {
        if (!ok_ || bytes < 0 || bytes > length_ - pos_)
            return fail();
        pos_ += bytes;
        return true;
    }

    const char* record_;
    qint64 length_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

bool within(double value, double bound) {
    return std::isfinite(value) && std::fabs(value) <= bound;
}

bool coordinatesFit(RecordReader& in, int count) {
    for (int i = 0; i < count; ++i)
        if (!within(in.readDouble(), largestCoordinate))
            return false;
    return in.ok();
}

// A font as pictures of this format store it: family, style name, point
// and pixel size (-1 for the one not given), further sizes and flags (19
// bytes), then the list of families, whose count the player reserves room
// for like a count of points. A size of next to nothing or of metres sends
// the glyph cache into gigabytes.
bool fontFits(RecordReader& in) {
    constexpr int otherSizesAndFlags = 19;
    if (!in.skipString() || !in.skipString())
        return false;
    const double pointSize = in.readDouble();
    const qint32 pixelSize = in.read<qint32>();
    if (!in.skip(otherSizesAndFlags))
        return false;
    const bool pointSizeFits =
        pointSize == -1 || (pointSize >= smallestFontSize && pointSize <= largestFontSize);
    const bool pixelSizeFits = pixelSize == -1 || (pixelSize >= 1 && pixelSize <= largestFontSize);
    const quint32 families = in.read<quint32>();
    if (!in.ok() || !pointSizeFits || !pixelSizeFits || families > quint64(in.left()) / 4)
        return false;
    for (quint32 i = 0; i < families; ++i)
        if (!in.skipString())
            return false;
    return true;
}

// A text item: its position, text and font, its flags, the ratio of the
// resolution it was laid out at to the screen's, and its justified width.
bool textItemFits(RecordReader& in) {
    if (!coordinatesFit(in, 2) || !in.skipString() || !fontFits(in))
        return false;
    in.skip(4);
    const double resolutionRatio = in.readDouble();
    const double justifiedWidth = in.readDouble();
    return in.ok() && std::isfinite(resolutionRatio) &&
           resolutionRatio >= 1 / largestResolutionRatio &&
           resolutionRatio <= largestResolutionRatio && within(justifiedWidth, largestCoordinate);
}

// A point list: its count, then that many points, which the player reserves
// room for before it reads them.
bool pointsFit(RecordReader& in) {
    constexpr int pointSize = 16;
    const quint32 count = in.read<quint32>();
    if (!in.ok() || count > quint64(in.left()) / pointSize)
        return false;
    return coordinatesFit(in, int(count) * 2);
}

// A path: its element count, elements of a kind and two coordinates, where
// its last subpath starts, and its fill rule. Curves come as a curve element and two data elements,
// as the painter makes them; anything else sends the stroker astray.
bool pathFits(RecordReader& in) {
    enum Kind : qint32 { MoveTo, LineTo, CurveTo, CurveToData };
    constexpr int elementSize = 20;
    const qint32 count = in.read<qint32>();
    if (!in.ok() || count < 0 || count > in.left() / elementSize)
        return false;
    if (count == 0) // an empty path is its count alone
        return true;
    int curveDataExpected = 0;
    for (qint32 i = 0; i < count; ++i) {
        const qint32 kind = in.read<qint32>();
        if (!coordinatesFit(in, 2))
            return false;
        if (curveDataExpected > 0) {
            if (kind != CurveToData)
                return false;
            --curveDataExpected;
        } else if (kind == CurveTo && i > 0) {
            curveDataExpected = 2;
        } else if (kind != MoveTo && (kind != LineTo || i == 0)) {
            return false;
        }
    }
    const qint32 lastSubpath = in.read<qint32>();
    const qint32 fillRule = in.read<qint32>();
    return in.ok() && curveDataExpected == 0 && lastSubpath >= 0 && lastSubpath < count &&
           (fillRule == 0 || fillRule == 1);
}

bool transformFits(RecordReader& in) {
    double m[9];
    for (double& value : m)
        value = in.readDouble();
    if (!in.ok())
        return false;
    // Pages are drawn with scaling and moving only, never in perspective.
    const bool affine = m[2] == 0 && m[5] == 0 && m[8] == 1;
    return affine && within(m[0], largestScale) && within(m[1], largestScale) &&
           within(m[3], largestScale) && within(m[4], largestScale) &&
           within(m[6], largestCoordinate) && within(m[7], largestCoordinate);
}

// A pen's style word: the line style in its low bits, cap and join above.
bool penStyleFits(quint16 style) {
    constexpr quint16 lineStyleMask = 0x0f, capMask = 0x30, joinMask = 0x1c0;
    constexpr quint16 customDashLine = 6;
    const quint16 join = style & joinMask;
    return (style & lineStyleMask) <= customDashLine && (style & capMask) != capMask &&
           (join == 0 || join == 0x40 || join == 0x80 || join == 0x100) &&
           (style & ~(lineStyleMask | capMask | joinMask)) == 0;
}

// A pen: style, cosmetic flag, width, its brush (style, color and
// transform: pens of this program are plain colors), miter limit, dash
// pattern, dash offset and the default-width flag.
bool penFits(RecordReader& in) {
    constexpr quint8 lastPatternBrush = 14; // solid and hatched brushes
    constexpr int colorSize = 11;
    const quint16 style = in.read<quint16>();
    in.skip(1);
    const double width = in.readDouble();
    const quint8 brushStyle = in.read<quint8>();
    in.skip(colorSize);
    if (!in.ok() || !penStyleFits(style) || !std::isfinite(width) || width < 0 ||
        width > widestPen || brushStyle > lastPatternBrush || !transformFits(in))
        return false;
    const double miterLimit = in.readDouble();
    if (!std::isfinite(miterLimit) || miterLimit < 0 || miterLimit > largestMiterLimit)
        return false;
    const quint32 dashes = in.read<quint32>();
    if (!in.ok() || dashes > quint32(longestDashPattern))
        return false;
    double patternLength = 0;
    for (quint32 i = 0; i < dashes; ++i) {
        const double dash = in.readDouble();
        if (!std::isfinite(dash) || dash < 0 || dash > longestDash)
            return false;
        patternLength += dash;
    }
    // A pattern of nothing but zero-length dashes never advances.
    if (dashes > 0 && patternLength < 1)
        return false;
    const double dashOffset = in.readDouble();
    in.skip(1);
    return in.ok() && within(dashOffset, longestDash * longestDashPattern);
}

// A clip region: its byte count, then (unless empty) a list of rectangles,
// the only form the painter writes, and the clip operation.
bool clipRegionFits(RecordReader& in) {
    constexpr qint32 rectangleList = 10;
    constexpr int rectangleSize = 16;
    const quint32 bytes = in.read<quint32>();
    if (bytes == 0)
        return in.ok();
    const qint32 kind = in.read<qint32>();
    const quint32 count = in.read<quint32>();
    if (!in.ok() || kind != rectangleList || count > mostClipRectangles ||
        bytes != 8 + quint64(count) * rectangleSize || count > quint64(in.left()) / rectangleSize)
        return false;
    for (quint32 i = 0; i < count * 4; ++i)
        if (std::abs(double(in.read<qint32>())) > largestCoordinate)
            return false;
    return in.ok();
}

// Records that begin with points or a rectangle in floating point, and how
// many coordinates those are.
struct LeadingGeometry {
    quint8 opcode;
    int coordinates;
};
constexpr LeadingGeometry leadingGeometry[] = {
    {1, 2},  // point
    {4, 4},  // line
    {5, 4},  // rectangle
    {6, 4},  // rounded rectangle
    {7, 4},  // ellipse
    {8, 4},  // arc
    {9, 4},  // pie
    {10, 4}, // chord
    {15, 2}, // text at a point
    {16, 4}, // text in a rectangle
    {17, 4}, // pixmap
    {18, 4}, // image
    {19, 2}, // text at a point
    {20, 4}, // text in a rectangle
    {23, 4}, // focus rectangle
    {24, 4}, // tiled pixmap
    {43, 2}, // brush origin
};

int leadingCoordinates(quint8 opcode) {
    const auto* found =
        std::find_if(std::begin(leadingGeometry), std::end(leadingGeometry),
                     [opcode](const LeadingGeometry& g) { return g.opcode == opcode; });
    return found == std::end(leadingGeometry) ? 0 : found->coordinates;
}

enum Opcode : quint8 {
    DrawLineSegments = 11,
    DrawPolyline = 12,
    DrawPolygon = 13,
    DrawCubicBezier = 14,
    DrawTextItem = 21,
    DrawPoints = 22,
    DrawPath = 25,
    PictureBegin = 30,
    PictureEnd = 31,
    SetFont = 45,
    SetPen = 46,
    SetWorldTransform = 55,
    SetClipRegion = 61,
    SetClipPath = 62,
    SetClipEnabled = 65,
};

} // namespace

bool recordIsSound(quint8 opcode, const char* record, qint64 length) {
    RecordReader in(record, length);
    switch (opcode) {
    // The player reads a record's data by its kind and does not skip to the
    // length it declares: a record longer than its kind reads would have the
    // rest of it played as records no check ever saw. Nested pictures are
    // played the same way, and the painter never writes one.
    case PictureBegin:
        return false;
    case PictureEnd:
        return length == 0;
    case SetClipEnabled:
        return length == 1;
    case SetFont:
        return fontFits(in);
    case DrawTextItem:
        return textItemFits(in);
    case DrawLineSegments:
    case DrawPolyline:
    case DrawPolygon:
    case DrawCubicBezier:
    case DrawPoints:
        return pointsFit(in);
    case DrawPath:
    case SetClipPath:
        return pathFits(in);
    case SetPen:
        return penFits(in);
    case SetWorldTransform:
        return transformFits(in);
    case SetClipRegion:
        return clipRegionFits(in);
    default:
        return coordinatesFit(in, leadingCoordinates(opcode));
    }
}

} // namespace qv::reportfile
