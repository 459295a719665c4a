#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPicture>
#include <QString>
#include <functional>
#include <optional>

namespace qv::reportfile {

// The report file: a 372-byte little-endian header, then per page its
// QPicture data and the 4-byte file offset at which that data begins.
constexpr int headerSize = 372;

struct Header {
    int printableHeight = 0;
    int printableWidth = 0;
    int pageCount = 0;
    QDateTime saved;
    bool portrait = true;
};

QByteArray encodeHeader(const Header& header);

// Where the QPicture data that starts at `start` ends (one past its end
// record), -1 when the records do not lead to an end inside `data`.
qsizetype pictureEnd(const QByteArray& data, qsizetype start);

struct Contents {
    Header header;
    QList<QPicture> pages;
};

// Reads a whole report file. `pageRead` (may be empty) is told each page
// number and answers false to stop (the read then fails with an empty
// message). On failure `error` holds a German message.
std::optional<Contents> decode(const QByteArray& data, QString* error,
                               const std::function<bool(int)>& pageRead = {});

// Days since 30 December 1899, the fraction the time of day.
double toDayCount(const QDateTime& time);
QDateTime fromDayCount(double days);

} // namespace qv::reportfile
