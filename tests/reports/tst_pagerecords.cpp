// The records of a page in a report file: everything the painter writes for
// our pages loads back, records beyond the bounds of a printed page (pens,
// dash patterns, clip regions, coordinates, transforms, broken paths) make
// the page count as damaged before anything of it is drawn.
#include "support/TestSupport.h"

#include "reports/PageRecords.h"
#include "reports/ReportFile.h"
#include "reports/TPGPrinter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace qv;

namespace {

using Drawing = std::function<void(QPainter&)>;

// The report file of one page drawn by `draw`, as the page store saves it.
QByteArray savedPage(const Drawing& draw) {
    // Returns an empty array when saving or reading the file fails, so each caller checks isEmpty
    // before decoding.
    test::TempFolder folder;
    TPGPrinter store;
    store.setShowProgress(false);
    // Drawing happens only between BeginReport and EndReport, and SavePages comes after EndReport,
    // as in the page store's lifecycle test.
    store.BeginReport();
    draw(*store.canvas());
    store.EndReport();
    const QString path = folder.filePath(QStringLiteral("seite.PGR"));
    if (!store.SavePages(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the page's checksum right after its records were changed, as a
// deliberately made file would.
void setChecksum(QByteArray& data) {
    // The page starts at headerSize; its bytes 4 and 5 get the big-endian qChecksum (CRC-16) of
    // everything from page byte 6 up to the last four bytes of the file. Because it ends at the
    // file's end, this fits a one-page file only.
    const qsizetype page = reportfile::headerSize;
    const qsizetype end = data.size() - 4;
    qToBigEndian<quint16>(qChecksum(QByteArrayView(data.constData() + page + 6, end - page - 6)),
                          data.data() + page + 4);
}

// setDashPattern turns the pen into a custom dash style; the entries count in multiples of the pen
// width.
QPen dashedPen(const QList<qreal>& pattern, qreal width = 1) {
    QPen pen(Qt::black, width);
    pen.setDashPattern(pattern);
    return pen;
}

// Rectangles 10 wide and 1 high at y 0, 2, 4 and so on; the empty row between two rectangles keeps
// QRegion from merging them, so count 3 yields three rectangles.
QRegion manyRectangles(int count) {
    QList<QRect> rects;
    for (int i = 0; i < count; ++i)
        rects.append(QRect(0, i * 2, 10, 1));
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

} // namespace

class TestPageRecords : public QObject {
    Q_OBJECT
private slots:
    void everythingOurPagesDrawLoadsBack();
    void recordsBeyondAPrintedPageAreRefused_data();
    void recordsBeyondAPrintedPageAreRefused();
    void brokenPathsAreRefused_data();
    void brokenPathsAreRefused();
};

// Texts, shapes, curves, every line style, caps and joins, clipping by
// rectangles, regions and paths, scaling, pictures and gradients: what the
// report forms and the charts draw must load back.
void TestPageRecords::everythingOurPagesDrawLoadsBack() {
    // Decoding has to succeed, with the decoder's error shown on failure, and yield exactly one
    // page.
    const QByteArray data = savedPage([](QPainter& p) {
        p.setFont(QFont(QStringLiteral("Arial"), 10));
        p.drawText(20, 20, QStringLiteral("Fahrtenbuch Übersicht"));
        QFont pixelFont(QStringLiteral("Arial"));
        pixelFont.setPixelSize(14);
        p.setFont(pixelFont);
        p.drawText(QRectF(300, 5, 200, 30), Qt::AlignJustify, QStringLiteral("Kosten je km"));
        const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};
        const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
        const Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin,
                                          Qt::SvgMiterJoin};
        // 5 styles times 3 caps give 15 lines, from y 40 to y 96 in steps of 4.
        int y = 40;
        for (Qt::PenStyle style : styles)
            for (Qt::PenCapStyle cap : caps) {
                p.setPen(QPen(Qt::darkBlue, 2, style, cap, joins[y % 4]));
                p.drawLine(20, y, 300, y);
                y += 4;
            }
        p.setPen(QPen(Qt::black, 0)); // cosmetic hairline
        p.setBrush(Qt::lightGray);
        p.drawRect(QRectF(20, 120, 100, 40));
        p.drawRoundedRect(QRectF(130, 120, 100, 40), 5, 5);
        p.drawEllipse(QRectF(240, 120, 60, 40));
        p.drawPolygon(QPolygonF({QPointF(20, 180), QPointF(80, 200), QPointF(40, 240)}));
        p.drawPolyline(QPolygonF({QPointF(100, 180), QPointF(150, 230), QPointF(200, 180)}));
        p.drawPoints(QPolygonF({QPointF(220, 190), QPointF(230, 200)}));
        // Qt counts arc and pie angles in sixteenths of a degree, so 16 * 270 gives a 270° arc and
        // 16 * 90 a quarter pie.
        p.setPen(dashedPen({3, 1.5, 0.5, 1.5}, 3));
        p.drawArc(QRectF(250, 180, 50, 50), 0, 16 * 270);
        p.drawPie(QRectF(310, 180, 50, 50), 0, 16 * 90);
        QPainterPath curve;
        curve.moveTo(20, 260);
        curve.cubicTo(60, 220, 100, 300, 140, 260);
        curve.addEllipse(QRectF(150, 250, 30, 20));
        p.drawPath(curve);
        p.setBrush(QLinearGradient(0, 0, 100, 0));
        p.drawRect(QRectF(200, 250, 80, 20));
        // save and restore keep the clipping and the transform below to the image and pixmap, so
        // the heavy line after them is drawn unclipped and unscaled.
        p.save();
        p.setClipRect(QRectF(20, 300, 200, 100));
        // Each IntersectClip narrows the clip set before it, giving a clip built from a rectangle,
        // a region and a path together.
        p.setClipRegion(QRegion(20, 300, 50, 50) + QRegion(100, 320, 60, 60), Qt::IntersectClip);
        p.setClipPath(curve, Qt::IntersectClip);
        p.translate(20, 300);
        // After this scale, the 16×16 image covers 8 units across and 32 down.
        p.scale(0.5, 2);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        p.drawImage(QPointF(0, 0), image);
        p.drawPixmap(QPointF(20, 0), QPixmap::fromImage(image));
        p.restore();
        p.setPen(QPen(Qt::black, 40)); // a heavy frame, still far below the bound
        p.drawLine(QPointF(20, 420), QPointF(700, 420));
    });
    QVERIFY(!data.isEmpty());
    QString error;
    const auto contents = reportfile::decode(data, &error);
    QVERIFY2(contents, qPrintable(error));
    QCOMPARE(contents->pages.size(), 1);
}

// Each row adds one record that goes past a bound the decoder sets for a printed page.
void TestPageRecords::recordsBeyondAPrintedPageAreRefused_data() {
    QTest::addColumn<Drawing>("draw");
    auto line = [](QPainter& p) {
        p.drawLine(QPointF(10, 10), QPointF(200, 10));
    };
    QTest::newRow("pen wider than any page") << Drawing([=](QPainter& p) {
        p.setPen(QPen(Qt::black, reportfile::widestPen * 100));
        line(p);
    });
    QTest::newRow("dash pattern too long") << Drawing([=](QPainter& p) {
        // A dash pattern with two entries more than longestDashPattern.
        p.setPen(dashedPen(QList<qreal>(reportfile::longestDashPattern + 2, 1)));
        line(p);
    });
    QTest::newRow("dashes of almost no length") << Drawing([=](QPainter& p) {
        // Dashes count in pen widths, so 1e-6 at width 500 still gives dashes and gaps of only
        // 5e-4 units each.
        p.setPen(dashedPen({1e-6, 1e-6}, 500));
        line(p);
    });
    QTest::newRow("dash beyond the bound") << Drawing([=](QPainter& p) {
        // A single dash 1e12 pen widths long.
        p.setPen(dashedPen({1e12, 1}));
        line(p);
    });
    QTest::newRow("miter limit beyond the bound") << Drawing([=](QPainter& p) {
        QPen pen(Qt::black, 2);
        pen.setMiterLimit(1e9);
        p.setPen(pen);
        line(p);
    });
    QTest::newRow("pen of a textured brush") << Drawing([=](QPainter& p) {
        QImage texture(8, 8, QImage::Format_RGB32);
        texture.fill(Qt::blue);
        p.setPen(QPen(QBrush(texture), 2));
        line(p);
    });
    QTest::newRow("clip region of too many rectangles") << Drawing([=](QPainter& p) {
        // One clip rectangle over mostClipRectangles.
        p.setClipRegion(manyRectangles(int(reportfile::mostClipRectangles) + 1));
        line(p);
    });
    QTest::newRow("line far off the page") << Drawing([](QPainter& p) {
        p.drawLine(QPointF(0, 0), QPointF(reportfile::largestCoordinate * 10, 5));
    });
    QTest::newRow("rectangle far off the page") << Drawing(
        [](QPainter& p) { p.drawRect(QRectF(-reportfile::largestCoordinate * 10, 0, 10, 10)); });
    QTest::newRow("polygon far off the page") << Drawing([](QPainter& p) {
        p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(5, 1e12), QPointF(9, 0)}));
    });
    QTest::newRow("text far off the page")
        << Drawing([](QPainter& p) { p.drawText(QPointF(1e9, 10), QStringLiteral("weit weg")); });
    QTest::newRow("font larger than any page") << Drawing([](QPainter& p) {
        QFont font(QStringLiteral("Arial"));
        // Ten times largestFontSize; the next row uses a hundredth of smallestFontSize.
        font.setPointSizeF(reportfile::largestFontSize * 10);
        p.setFont(font);
        p.drawText(QPointF(10, 10), QStringLiteral("groß"));
    });
    QTest::newRow("font of next to no size") << Drawing([](QPainter& p) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(reportfile::smallestFontSize / 100);
        p.setFont(font);
        p.drawText(QPointF(10, 10), QStringLiteral("klein"));
    });
    QTest::newRow("scaled beyond the bound") << Drawing([=](QPainter& p) {
        p.scale(reportfile::largestScale * 10, 1);
        line(p);
    });
    QTest::newRow("drawn in perspective") << Drawing([=](QPainter& p) {
        // The third constructor argument is m13; any nonzero value makes the transform projective
        // rather than affine.
        p.setTransform(QTransform(1, 0, 0.01, 0, 1, 0, 0, 0, 1));
        line(p);
    });
}

// A sound text record comes before the bad one, so the whole page has to be refused even though
// its first record is fine, and the error must name page 1 as "Seite 1".
void TestPageRecords::recordsBeyondAPrintedPageAreRefused() {
    QFETCH(Drawing, draw);
    const QByteArray data = savedPage([&](QPainter& p) {
        p.drawText(20, 20, QStringLiteral("Seite 1"));
        draw(p);
    });
    QVERIFY(!data.isEmpty());
    QString error;
    QVERIFY(!reportfile::decode(data, &error));
    QVERIFY2(error.contains(QStringLiteral("Seite 1")), qPrintable(error));
}

// A path is elements of a kind (move, line, curve, curve data) and two
// coordinates; kinds the painter never writes, or a curve without its two
// data elements, once kept the painter busy for minutes on one page.
void TestPageRecords::brokenPathsAreRefused_data() {
    // element is the index within the drawn path, from 0 for moveTo through 1 to 3 for the curve
    // to 4 for the lineTo; kind is the value written over that element's kind.
    QTest::addColumn<int>("element");
    QTest::addColumn<qint32>("kind");
    QTest::newRow("unknown kind") << 2 << qint32(0xff000001);
    QTest::newRow("negative kind") << 1 << qint32(-1);
    QTest::newRow("line where curve data belongs") << 3 << qint32(1);
    QTest::newRow("curve data without its curve") << 1 << qint32(3);
    QTest::newRow("path that begins with a line") << 0 << qint32(1);
}

void TestPageRecords::brokenPathsAreRefused() {
    QFETCH(int, element);
    QFETCH(qint32, kind);
    QPainterPath path;
    path.moveTo(10, 60);
    path.cubicTo(50, 20, 150, 100, 210, 60); // elements 1 to 3
    path.lineTo(10, 80);
    QByteArray data = savedPage([&](QPainter& p) { p.drawPath(path); });
    QString error;
    // The unchanged file has to decode, so a later refusal comes from the one changed kind alone.
    QVERIFY2(reportfile::decode(data, &error), qPrintable(error));

    // The element count, 5, as a big-endian int32 marks where the path's data starts. The search
    // takes the first match whose byte two places before is 25, and the condition i > 2 keeps
    // data[i - 2] in range and ends the loop when indexOf returns -1.
    QByteArray count(4, '\0');
    qToBigEndian<qint32>(qint32(path.elementCount()), count.data());
    qsizetype at = -1;
    for (qsizetype i = data.indexOf(count); i > 2 && at < 0; i = data.indexOf(count, i + 1))
        if (quint8(data[i - 2]) == 25) // the record that draws a path
            at = i;
    QVERIFY(at > 0);
    // Each element takes 20 bytes after the 4-byte count, an int32 kind and two 8-byte
    // coordinates, so element 3's kind sits at at + 4 + 60.
    qToBigEndian<qint32>(kind, data.data() + at + 4 + element * 20);
    // The checksum is set right again, so the decoder has to refuse the page because of the path
    // and not because of a checksum mismatch.
    setChecksum(data);
    QVERIFY(!reportfile::decode(data, &error));
    QVERIFY2(error.contains(QStringLiteral("Seite 1")), qPrintable(error));
}

QTEST_MAIN(TestPageRecords)
#include "tst_pagerecords.moc"
