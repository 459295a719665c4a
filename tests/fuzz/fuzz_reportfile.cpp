// Feeds arbitrary bytes to the report file reader, as a damaged or foreign
// file chosen in the preview would: it must never crash or hang. Pages it
// accepts are played onto a small image, as the preview does.
#include "reports/ReportFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto contents = qv::reportfile::decode(bytes, &error);
    if (!contents)
        return 0;
    QImage image(75, 100, QImage::Format_RGB32);
    for (const QPicture& page : contents->pages) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        painter.drawPicture(0, 0, page);
    }
    return 0;
}

// Playing pages draws text, which needs a GUI application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}
