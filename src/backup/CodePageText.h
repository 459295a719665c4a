#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qv::codepage {

// The single-byte code pages of old German table files: 437 and 850 (DOS)
// and 1252 (Windows).
bool isSupported(int codePage);

// The bytes as Unicode text; none for a code page that is not supported.
std::optional<QString> decode(int codePage, QByteArrayView bytes);

} // namespace qv::codepage
