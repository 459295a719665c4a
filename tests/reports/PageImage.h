#pragma once

#include "reports/TPGPrinter.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QString>

namespace qv::test {

// Pages as pictures, for what the text of a PDF does not tell: the colour
// of the ink. Areas are given in page units from the printable area's top left.
struct PageImage {
    QImage image;
    double pixelsPerUnit = 1;
    QPoint origin; // where the printable area starts, in pixels

    QRect pixels(const QRect& area) const {
        return QRect(origin.x() + int(area.x() * pixelsPerUnit),
                     origin.y() + int(area.y() * pixelsPerUnit), int(area.width() * pixelsPerUnit),
                     int(area.height() * pixelsPerUnit));
    }

    // The darkest pixel of an area: the full colour of a text drawn there,
    // where the edges of its strokes blend into the paper. White when the
    // area holds no ink.
    QColor darkestInk(const QRect& area) const {
        QColor darkest = Qt::white;
        const QRect inside = pixels(area).intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.lightness() < darkest.lightness())
                    darkest = pixel;
            }
        return darkest;
    }
};

// A kept page of `store` drawn at `pixelsPerUnit`.
inline PageImage recordedPageImage(const TPGPrinter& store, int number, double pixelsPerUnit = 2) {
    PageImage page;
    page.pixelsPerUnit = pixelsPerUnit;
    page.image = QImage(int(store.printableWidth() * pixelsPerUnit),
                        int(store.printableHeight() * pixelsPerUnit), QImage::Format_RGB32);
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    store.drawPage(painter, number, QRectF(page.image.rect()));
    return page;
}

// Page `number` of a PDF rasterised by pdftoppm at two pixels a page unit;
// `offset` is where the store put the printable area on the sheet.
inline PageImage pdfPageImage(const QString& pdfFile, int number, const QPoint& offset) {
    PageImage page;
    page.pixelsPerUnit = 2;
    page.origin = offset * page.pixelsPerUnit;
    const QString stem = pdfFile + QStringLiteral(".seite");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(number),
                   QStringLiteral("-l"), QString::number(number), pdfFile, stem});
    if (process.waitForFinished(60000) && process.exitCode() == 0)
        page.image.load(stem + QStringLiteral(".png"));
    return page;
}

// Whether two colours are the same ink, allowing for the rasteriser's rounding.
inline bool sameInk(const QColor& found, const QColor& expected) {
    return std::abs(found.red() - expected.red()) <= 24 &&
           std::abs(found.green() - expected.green()) <= 24 &&
           std::abs(found.blue() - expected.blue()) <= 24;
}

} // namespace qv::test
