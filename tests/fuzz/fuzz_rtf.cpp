// Feeds arbitrary bytes to the RTF reader, as a damaged help or tip file
// would: it must never crash or hang, whatever it reads.
#include "components/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    QString error;
    qv::loadRtf(document, rtf, &error);
    qv::rtfToHtml(rtf);
    return 0;
}

// QTextDocument lays out text with fonts, which needs a GUI application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}
