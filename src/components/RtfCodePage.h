#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Code page marker for fonts with the symbol charset: their bytes are glyph
// numbers of the font, not characters of a code page.
inline constexpr int kSymbolCodePage = 42;

// Windows code page that an RTF font charset (\fcharsetN) stands for; 0 when
// the charset names none, so the document's own code page applies.
int codePageOfCharset(int charset);

// Decodes bytes of a Windows code page. Windows-1252 is built in (it is the
// default and must never depend on the platform); other pages come from the
// platform's converters and fall back on Windows-1252 where one is missing.
QString decodeCodePage(const QByteArray& bytes, int codePage);

// The character a symbol font draws for `glyph` (a byte, or the low byte of a
// private-use character U+F0xx). Only the bullets that word processors put
// before list items are known; any other glyph stays as it is.
QChar symbolFontCharacter(const QString& fontName, uchar glyph);

} // namespace qv
