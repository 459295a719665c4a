/*
 * Converts the bytes of RTF text into characters for the code page a font or document names.
 * codePageOfCharset turns a \fcharsetN value into a Windows code page number. decodeCodePage
 * passes that number to converterName to pick a QStringDecoder, and uses the built-in Windows-1252
 * table when no name or no platform converter exists. symbolFontCharacter handles symbol-font
 * glyph bytes, which decodeCodePage never sees as characters.
 */
#include "components/RtfCodePage.h"

#include <QStringDecoder>

namespace qv {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page equals Latin-1. The five
// unassigned bytes map to themselves, as the platform's converter does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte becomes exactly one UTF-16 unit, so the reserve matches the result length. Only
// 0x80..0x9F go through the table: byte 0x80 reads kCp1252High[0], while 0xE9 becomes QChar(0xE9)
// unchanged.
QString decodeCp1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<uchar>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

// Returns nullptr for 1252 and for kSymbolCodePage, as for any unlisted page. decodeCodePage then
// uses decodeCp1252 for them.
const char* converterName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

} // namespace

// A charset of 128 gives 932, which converterName then names "Shift_JIS". A charset of 2 gives the
// kSymbolCodePage marker, which converterName does not name.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 2:
        return kSymbolCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

// A fresh decoder is built on each call. When the platform has no converter for the name,
// isValid() is false and the bytes decode as Windows-1252.
QString decodeCodePage(const QByteArray& bytes, int codePage) {
    if (const char* name = converterName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decodeCp1252(bytes);
}

// The font name is matched as a case-insensitive prefix, so any font whose name starts with
// "Wingdings" takes this branch. Inside it, a glyph missing from the switch returns unchanged, so
// 0xB7 in a Wingdings font stays QChar(0xB7) and does not become the bullet below.
QChar symbolFontCharacter(const QString& fontName, uchar glyph) {
    if (fontName.startsWith(u"Wingdings", Qt::CaseInsensitive)) {
        switch (glyph) {
        case 0x6C:
            return QChar(0x25CF); // ●
        case 0x6E:
            return QChar(0x25A0); // ■
        case 0x71:
            return QChar(0x2751); // ❑
        case 0x76:
            return QChar(0x2756); // ❖
        case 0xA7:
            return QChar(0x25AA); // ▪
        case 0xD8:
            return QChar(0x27A2); // ➢
        case 0xFC:
            return QChar(0x2713); // ✓
        default:
            return QChar(glyph);
        }
    }
    if (glyph == 0xB7)
        return QChar(0x2022); // the Symbol font's bullet
    return QChar(glyph);
}

} // namespace qv
