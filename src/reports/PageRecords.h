#pragma once

#include <QtGlobal>

namespace qv::reportfile {

// Whether one record of a page, of `length` bytes after its opcode and
// length, is one this program could have written: counts fit the record,
// pens, clip regions, paths, transforms and coordinates stay within what a
// printed page needs. A record outside those bounds may take the painter
// minutes or gigabytes to play, so its page counts as damaged.
bool recordIsSound(quint8 opcode, const char* record, qint64 length);

// The bounds the check holds records to, in page units of 1/96 inch.
constexpr double largestCoordinate = 1e6; // ten times the largest page
constexpr double widestPen = 1000;        // a pen wider than a page
constexpr double largestMiterLimit = 100;
constexpr int longestDashPattern = 32;
constexpr double longestDash = 1000; // in pen widths
constexpr quint32 mostClipRectangles = 10000;
constexpr double largestScale = 1000;
constexpr double smallestFontSize = 0.5; // points or pixels
constexpr double largestFontSize = 1000;
constexpr double largestResolutionRatio = 10; // text laid out for another device

} // namespace qv::reportfile
