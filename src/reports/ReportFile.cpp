/*
 * Reads and writes the report file format: encodeHeader fills the fixed header, and decode checks
 * that header and then walks the pages that follow it one by one. For each page, pictureEnd finds
 * where its QPicture data stops by stepping through the picture's records and passing each one to
 * recordIsSound, so a page reaches QPicture::load only after its records check out. Behind every
 * picture, a 4-byte offset must point back to where that picture began, and the last offset must
 * end the file exactly. Save times are kept as fractional day counts through toDayCount and
 * fromDayCount.
 */
#include "reports/ReportFile.h"

#include "reports/PageRecords.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace qv::reportfile {

namespace {

// Opcodes of the records that open and close a picture; pictureEnd requires the first and stops at
// the second.
constexpr quint8 pictureBegin = 30;
constexpr quint8 pictureEndRecord = 31;
constexpr int pictureHeaderSize = 10; // "QPIC", checksum, major, minor version
// Upper bound, in page units, that decode accepts for each printable side of the page.
constexpr int largestPageUnits = 100000;
// Pages are written in the picture format of Qt 6 or later; the checks of
// the records below know its layout of fonts.
constexpr quint16 oldestPictureFormat = 20;

// Writes the value at a byte offset in little-endian order; the caller must have sized the data to
// hold it.
template <typename T> void putLE(QByteArray& data, int offset, T value) {
    qToLittleEndian<T>(value, data.data() + offset);
}

template <typename T> T getLE(const QByteArray& data, qsizetype offset) {
    return qFromLittleEndian<T>(data.constData() + offset);
}

// A function-local static, so the reference date is built once, on first use.
const QDateTime& dayZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QString damaged(int page) {
    return QCoreApplication::translate("ReportFile",
                                       "Die Berichtsdatei ist beschädigt: Seite %1 ist "
                                       "unvollständig oder nicht lesbar.")
        .arg(page);
}

} // namespace

// Only the date and wall-clock time count, because a new QDateTime is built from them; for
// example, 1 January 1900 at 12:00 gives 2.5, which is two days after 30 December 1899 plus half a
// day.
double toDayCount(const QDateTime& time) {
    return double(dayZero().msecsTo(QDateTime(time.date(), time.time()))) / 86400000.0;
}

QDateTime fromDayCount(double days) {
    // NaN, infinities and counts beyond three million days in either direction give an invalid
    // QDateTime instead of an overflowing millisecond product.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    // Rounds to the nearest millisecond.
    return dayZero().addMSecs(qint64(std::llround(days * 86400000.0)));
}

QByteArray encodeHeader(const Header& header) {
    // Bytes not written below stay zero; decode reads the same offsets and rejects any file whose
    // values at offsets 0 and 2 differ from the ones written here.
    QByteArray data(headerSize, '\0');
    putLE<quint16>(data, 0, 1);
    putLE<quint16>(data, 2, 100);
    putLE<qint32>(data, 4, header.printableHeight);
    putLE<qint32>(data, 8, header.printableWidth);
    putLE<qint32>(data, 12, 96);
    putLE<qint32>(data, 16, header.pageCount);
    const double saved = toDayCount(header.saved);
    quint64 bits = 0;
    // The double's bit pattern is copied into a 64-bit integer so that it can be stored
    // little-endian at offset 104.
    std::memcpy(&bits, &saved, sizeof bits);
    putLE<quint64>(data, 104, bits);
    data[112] = header.portrait ? 1 : 0;
    return data;
}

// A picture is a header, a begin record and then records of one opcode
// byte and one length byte (255: a 4-byte length follows) up to the end
// record; a record this program would never write ends nothing.
// Version 4 and later put the bounding rectangle into the begin
// record without counting it in its length.
qsizetype pictureEnd(const QByteArray& data, qsizetype start) {
    const qsizetype size = data.size();
    // There must be room for the picture header plus the begin record's opcode and length bytes.
    if (start < 0 || size - start < pictureHeaderSize + 2 ||
        std::memcmp(data.constData() + start, "QPIC", 4) != 0)
        return -1;
    // The major version is stored big-endian, right after the magic and the checksum.
    const quint16 major = qFromBigEndian<quint16>(data.constData() + start + 6);
    if (major < oldestPictureFormat)
        return -1;
    qsizetype pos = start + pictureHeaderSize;
    if (quint8(data[pos]) != pictureBegin)
        return -1;
    // Skips the begin record's opcode and length bytes and, from version 4 on, its 16-byte
    // rectangle; the begin record's 4-byte record count comes next.
    pos += 2 + (major >= 4 ? 16 : 0);
    if (pos + 4 > size)
        return -1;
    // The player reads as many records as the begin record counts, past the
    // end record if it counts more; the painter counts them exactly.
    const quint32 recordCount = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    quint32 records = 0;
    while (pos + 2 <= size) {
        const quint8 opcode = quint8(data[pos]);
        // Example: bytes 05 FF followed by 00 00 01 00 read as a record of 256 bytes; any length
        // byte other than 255 is the length itself.
        qint64 length = quint8(data[pos + 1]);
        pos += 2;
        if (length == 255) {
            if (pos + 4 > size)
                return -1;
            length = qFromBigEndian<quint32>(data.constData() + pos);
            pos += 4;
        }
        // A length that runs past the data, or content that recordIsSound rejects, makes the whole
        // picture unreadable.
        if (length > size - pos || !recordIsSound(opcode, data.constData() + pos, length))
            return -1;
        pos += length;
        // Every record after the begin record is counted, the end record included; a count of 3
        // therefore matches two drawing records plus the end record.
        ++records;
        if (opcode == pictureEndRecord)
            return records == recordCount ? pos : -1;
    }
    // Running out of data before an end record counts as damage.
    return -1;
}

std::optional<Contents> decode(const QByteArray& data, QString* error,
                               const std::function<bool(int)>& pageRead) {
    // Each failure stores its message only when the caller passed somewhere to put it.
    auto fail = [error](const QString& message) -> std::optional<Contents> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (data.size() < headerSize)
        return fail(QCoreApplication::translate("ReportFile",
                                                "Die Datei ist keine Berichtsdatei: sie ist kürzer "
                                                "als der Dateikopf."));
    if (getLE<quint16>(data, 0) != 1 || getLE<quint16>(data, 2) != 100)
        return fail(QCoreApplication::translate("ReportFile",
                                                "Die Datei ist keine Berichtsdatei (unbekannte "
                                                "Kennung im Dateikopf)."));
    Contents contents;
    Header& header = contents.header;
    header.printableHeight = getLE<qint32>(data, 4);
    header.printableWidth = getLE<qint32>(data, 8);
    header.pageCount = getLE<qint32>(data, 16);
    quint64 bits = getLE<quint64>(data, 104);
    double saved = 0;
    std::memcpy(&saved, &bits, sizeof saved);
    header.saved = fromDayCount(saved);
    header.portrait = data[112] != 0;
    // Sizes outside 1 to 100000 are rejected before any page is read.
    if (header.printableWidth <= 0 || header.printableHeight <= 0 ||
        header.printableWidth > largestPageUnits || header.printableHeight > largestPageUnits)
        return fail(QCoreApplication::translate("ReportFile",
                                                "Die Berichtsdatei ist beschädigt: die Seitengröße "
                                                "im Dateikopf ist ungültig."));
    // Every page needs at least its picture header and its offset.
    if (header.pageCount <= 0 ||
        header.pageCount > (data.size() - headerSize) / (pictureHeaderSize + 4))
        return fail(QCoreApplication::translate("ReportFile",
                                                "Die Berichtsdatei ist beschädigt: sie enthält "
                                                "nicht die %1 Seiten, die ihr Dateikopf angibt.")
                        .arg(header.pageCount));
    // The page-count check above ties this reservation to the file size: a 512-byte file leaves
    // 140 bytes after the header, so at most 10 pages pass.
    contents.pages.reserve(header.pageCount);
    qsizetype pos = headerSize;
    for (int page = 1; page <= header.pageCount; ++page) {
        // A false answer stops before that page is read and clears the message, so the caller can
        // tell a stop from damage.
        if (pageRead && !pageRead(page)) {
            if (error)
                error->clear();
            return std::nullopt;
        }
        const qsizetype end = pictureEnd(data, pos);
        // The 4-byte offset behind the picture must also fit inside the data.
        if (end < 0 || end + 4 > data.size())
            return fail(damaged(page));
        // The offset must equal where this page's picture began; the first page starts at 372, so
        // 372 must follow it.
        if (getLE<quint32>(data, end) != quint32(pos))
            return fail(QCoreApplication::translate("ReportFile",
                                                    "Die Berichtsdatei ist beschädigt: der Verweis "
                                                    "hinter Seite %1 stimmt nicht.")
                            .arg(page));
        // QPicture::load reads from a device, so the page's bytes are copied and wrapped in a
        // read-only buffer.
        QByteArray bytes = data.mid(pos, end - pos);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPicture picture;
        if (!picture.load(&buffer))
            return fail(damaged(page));
        contents.pages.append(picture);
        // The next page starts right after this page's back-reference offset.
        pos = end + 4;
    }
    // Bytes left over after the last page's offset make the file damaged, even when every page
    // read well.
    if (pos != data.size())
        return fail(QCoreApplication::translate("ReportFile",
                                                "Die Berichtsdatei ist beschädigt: hinter der "
                                                "letzten Seite folgen weitere Daten."));
    return contents;
}

} // namespace qv::reportfile
