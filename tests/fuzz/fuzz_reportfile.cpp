// Feeds arbitrary bytes to the report file reader, as a damaged or foreign
// file chosen in the preview would: it must never crash or hang. Pages it
// accepts are played onto a small image, as the preview does.
#include "reports/ReportFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

void readAndPlay(const QByteArray& bytes) {
    QString error;
    const auto contents = qv::reportfile::decode(bytes, &error);
    if (!contents)
        return;
    QImage image(75, 100, QImage::Format_RGB32);
    for (const QPicture& page : contents->pages) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        painter.drawPicture(0, 0, page);
    }
}

// Each page carries a checksum over its records, which almost every change
// of a byte breaks; with the checksums set right again the fuzzer reaches
// the records themselves, as a deliberately made file would.
QByteArray withPageChecksumsSet(QByteArray bytes) {
    qsizetype pos = qv::reportfile::headerSize;
    while (pos < bytes.size()) {
        const qsizetype end = qv::reportfile::pictureEnd(bytes, pos);
        if (end < 0)
            break;
        const quint16 sum = qChecksum(QByteArrayView(bytes.constData() + pos + 6, end - pos - 6));
        qToBigEndian<quint16>(sum, bytes.data() + pos + 4);
        pos = end + 4;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAndPlay(bytes);
    readAndPlay(withPageChecksumsSet(bytes));
    return 0;
}

// Playing pages draws text, which needs a GUI application. The picture
// reader's warnings about damaged pages would drown the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication app(*argc, *argv);
    return 0;
}
