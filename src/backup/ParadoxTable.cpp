/*
 * Reads old table files through pxlib and checks them first, because pxlib does not check the
 * file. open runs checkFileShape on the raw bytes, then lets pxlib parse the header; checkLayout
 * then validates pxlib's figures and picks the code page, and readFields builds the field list,
 * which must add up to the record size that checkLayout set. readRow has pxlib fill the shared
 * record buffer and cuts it into fields in file order, and valueOf turns each supported field into
 * a QVariant, reading memos through the MemoFile loaded in open. collectError gathers pxlib's
 * messages into the Doc, and the step that failed takes them from there.
 */
#include "backup/ParadoxTable.h"

#include "backup/CodePageText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

extern "C" {
#include <paradox.h>
}

namespace qv::paradox {

namespace {

// Day 1 of the files' date count is 1 January of the year 1.
constexpr qint64 kJulianDayBeforeYearOne = 1721425;
// Milliseconds per day: the bound for time values and the divisor that splits timestamps into day
// and time.
constexpr qint64 kMsPerDay = 86400000;
// Upper bound that checkLayout places on pxlib's field count.
constexpr int kMaxFields = 255;

// One row of kTypes: readFields refuses a field whose length lies outside minLength..maxLength,
// and supported decides whether readRow converts the field's values or leaves them null.
struct TypeInfo {
    int type;
    const char* name;
    bool supported;
    int minLength;
    int maxLength;
};

// The field types with the lengths a sound file gives them.
constexpr TypeInfo kTypes[] = {
    {int(SourceType::Alpha), "Alpha", true, 1, 255},
    {int(SourceType::Date), "Datum", true, 4, 4},
    {int(SourceType::Short), "Short", true, 2, 2},
    {int(SourceType::Long), "Long", true, 4, 4},
    {int(SourceType::Currency), "Währung", true, 8, 8},
    {int(SourceType::Number), "Zahl", true, 8, 8},
    {int(SourceType::Logical), "Logisch", true, 1, 1},
    {int(SourceType::Memo), "Memo", true, 10, 250},
    {int(SourceType::Blob), "Binär", false, 10, 250},
    {int(SourceType::FormattedMemo), "Formatiertes Memo", true, 10, 250},
    {int(SourceType::Ole), "OLE", false, 10, 250},
    {int(SourceType::Graphic), "Grafik", false, 10, 250},
    {int(SourceType::Time), "Zeit", true, 4, 4},
    {int(SourceType::Timestamp), "Zeitstempel", true, 8, 8},
    {int(SourceType::AutoInc), "Zähler", true, 4, 4},
    {int(SourceType::Bcd), "BCD", false, 17, 17},
    {int(SourceType::Bytes), "Bytes", false, 1, 255},
};

// Linear search over kTypes; nullptr for a type code the table does not list, which readFields
// refuses and sourceTypeName shows as a number.
const TypeInfo* typeInfo(int type) {
    for (const TypeInfo& info : kTypes) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

// pxlib error handler registered in open; data is the Doc's lastError. Only the first message is
// kept until takeError empties it, so the reported reason is the earliest one.
void collectError(pxdoc_t*, int, const char* message, void* data) {
    auto* last = static_cast<QString*>(data);
    if (last->isEmpty())
        *last = QString::fromLocal8Bit(message).trimmed();
}

// Returns -1 when pxlib cannot give the named header value; checkLayout treats -1 as invalid for
// the sizes and as unknown for the record capacity.
float headerValue(pxdoc_t* doc, const char* name) {
    float value = 0;
    if (PX_get_value(doc, name, &value) != 0)
        return -1;
    return value;
}

quint16 u16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The shape of the file checked before pxlib reads it: the header's figures
// must fit the file, and the chain of data blocks must stay inside it, end,
// and hold as many records as the header says. pxlib follows the chain
// without such checks.
bool checkFileShape(const QString& path, QString* error) {
    // The fixed part of the header read here; every offset used below lies inside these 0x60
    // bytes.
    constexpr int kHeadBytes = 0x60;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("die Datei ist nicht lesbar (%1)").arg(file.errorString());
        return false;
    }
    const qint64 size = file.size();
    const QByteArray head = file.read(kHeadBytes);
    const auto refuse = [&](const QString& what) {
        *error = QStringLiteral("keine lesbare Tabelle im alten Format (%1)").arg(what);
        return false;
    };
    if (head.size() < kHeadBytes)
        return refuse(QStringLiteral("die Datei ist zu kurz"));
    // Little-endian header figures: record size at 0, header size at 2, file type at 4, block size
    // in KB at 5, record count at 6, block count at 12 and first data block at 14.
    const int recordSize = u16(head, 0);
    const int headerSize = u16(head, 2);
    const int fileType = static_cast<unsigned char>(head[4]);
    const int blockKb = static_cast<unsigned char>(head[5]);
    const quint32 records = qFromLittleEndian<quint32>(head.constData() + 6);
    const int fileBlocks = u16(head, 12);
    const int firstBlock = u16(head, 14);
    // pxlib searches the key of an encrypted table by trying them all, so
    // such a table is refused first. An open table carries 0 or 0xFF00FF00
    // in its first key field and 0 in the second.
    const int version = static_cast<unsigned char>(head[0x39]);
    const quint32 firstKey = qFromLittleEndian<quint32>(head.constData() + 0x25);
    // The marker that sends pxlib to the second key belongs to the longer
    // header of version 4 tables; in an older header pxlib would read that
    // key from memory it never filled and may start decrypting garbage.
    constexpr quint32 kSecondKeyMarker = 0xFF00FF00u;
    if (firstKey == kSecondKeyMarker && version < 5)
        return refuse(QStringLiteral("der Kopf der Tabelle ist beschädigt"));
    if ((firstKey != 0 && firstKey != kSecondKeyMarker) ||
        (version >= 5 && qFromLittleEndian<quint32>(head.constData() + 0x5C) != 0))
        return refuse(QStringLiteral("die Tabelle ist mit einem Kennwort geschützt; bitte "
                                     "entfernen Sie es in der alten Installation"));
    if (fileType != 0 && fileType != 2)
        return refuse(QStringLiteral("Dateiart %1").arg(fileType));
    if (blockKb < 1 || blockKb > 32)
        return refuse(QStringLiteral("Blockgröße %1 KB").arg(blockKb));
    const qint64 blockSize = qint64(blockKb) * 1024;
    // The record must fit beside a block's 6-byte head, and the header plus all blocks must fit
    // inside the file, so every block seek below stays inside it.
    if (recordSize == 0 || recordSize > blockSize - 6 || headerSize < kHeadBytes ||
        headerSize + qint64(fileBlocks) * blockSize > size)
        return refuse(QStringLiteral("der Kopf passt nicht zur Länge der Datei"));
    qint64 found = 0;
    // Indexed by the 1-based block number; a block seen twice means the chain loops.
    QList<bool> visited(fileBlocks + 1, false);
    // Block number 0 ends the chain, so a table whose first block is 0 counts no records.
    for (int block = firstBlock; block != 0;) {
        if (block > fileBlocks || visited[block])
            return refuse(QStringLiteral("die Kette der Datenblöcke ist beschädigt"));
        visited[block] = true;
        // Block n starts (n - 1) block sizes after the header.
        if (!file.seek(headerSize + qint64(block - 1) * blockSize))
            return refuse(QStringLiteral("Block %1 fehlt").arg(block));
        const QByteArray blockHead = file.read(6);
        if (blockHead.size() < 6)
            return refuse(QStringLiteral("Block %1 fehlt").arg(block));
        // Bytes 4 and 5 hold the offset of the block's last record, negative for a block without
        // records; with a 50-byte record and offset 100, the block holds 3 records.
        const auto lastRecord = qint16(u16(blockHead, 4));
        if (lastRecord >= 0) {
            if (lastRecord % recordSize != 0 || lastRecord + recordSize > blockSize - 6)
                return refuse(QStringLiteral("Block %1 ist beschädigt").arg(block));
            found += lastRecord / recordSize + 1;
        }
        // Bytes 0 and 1 hold the next block's number.
        block = u16(blockHead, 0);
    }
    // A record count that differs from the chain's means pxlib would look for records that the
    // blocks do not hold.
    if (found != qint64(records))
        return refuse(QStringLiteral("der Kopf nennt %1 Datensätze, die Blöcke halten %2")
                          .arg(records)
                          .arg(found));
    return true;
}

// Day 1 gives Julian day 1721426, which QDate reads as 1 January of year 1.
QDate dateOfDay(qint64 day) {
    return QDate::fromJulianDay(day + kJulianDayBeforeYearOne);
}

} // namespace

// Names unknown type codes by number, for use in messages.
QString sourceTypeName(int type) {
    if (const TypeInfo* info = typeInfo(type))
        return QString::fromUtf8(info->name);
    return QStringLiteral("Typ %1").arg(type);
}

// Owns the pxlib document and the text its error handler writes to; opened records whether
// PX_close is due before PX_delete.
struct SourceTable::Doc {
    pxdoc_t* doc = nullptr;
    QString lastError;
    bool opened = false;

    ~Doc() {
        if (!doc)
            return;
        if (opened)
            PX_close(doc);
        PX_delete(doc);
    }
    // Returns the collected message and empties it, so the next failure reports its own reason.
    QString takeError() { return std::exchange(lastError, {}); }
};

SourceTable::SourceTable() = default;
SourceTable::~SourceTable() = default;

bool SourceTable::open(const QString& path, const QString& memoPath, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = QStringLiteral("die Datei fehlt");
        return false;
    }
    // Runs before pxlib sees the file, so pxlib only reads files whose header and block chain have
    // passed these checks.
    if (!checkFileShape(path, error))
        return false;
    // A new Doc is made on each call; the previous document, if any, is closed by Doc's
    // destructor.
    m_doc = std::make_unique<Doc>();
    // lastError lives inside the heap-held Doc, whose address stays fixed while the document
    // exists, so the handler's data pointer stays valid.
    m_doc->doc = PX_new3(collectError, nullptr, nullptr, nullptr, &m_doc->lastError);
    if (!m_doc->doc) {
        *error = QStringLiteral("zu wenig Speicher");
        return false;
    }
    if (PX_open_file(m_doc->doc, QFile::encodeName(path).constData()) != 0) {
        const QString reason = m_doc->takeError();
        *error = QStringLiteral("keine lesbare Tabelle im alten Format (%1)")
                     .arg(reason.isEmpty() ? QStringLiteral("Kopf unlesbar") : reason);
        return false;
    }
    m_doc->opened = true;
    // checkLayout must come first: it sets m_codePage, which readFields uses to decode names, and
    // it sizes m_record, which readFields checks the field lengths against.
    if (!checkLayout(info.size(), error) || !readFields(error))
        return false;
    // Without a memo path the memo file stays unloaded, and only memos held wholly in their leader
    // can be read.
    if (!memoPath.isEmpty() && !m_memo.load(memoPath, error))
        return false;
    return true;
}

// The header's figures must fit each other and the file, so that no record
// is read from outside it.
bool SourceTable::checkLayout(qint64 fileSize, QString* error) {
    pxdoc_t* doc = m_doc->doc;
    const int fields = PX_get_num_fields(doc);
    const int recordSize = PX_get_recordsize(doc);
    const int records = PX_get_num_records(doc);
    const double headerSize = headerValue(doc, "headersize");
    const double blockKb = headerValue(doc, "maxtablesize");
    const double blocks = headerValue(doc, "numblocks");
    const double fitting = headerValue(doc, "theonumrecords");
    const auto refuse = [&](const QString& what) {
        *error = QStringLiteral("der Kopf der Tabelle ist beschädigt (%1)").arg(what);
        return false;
    };
    if (fields <= 0 || fields > kMaxFields)
        return refuse(QStringLiteral("%1 Felder").arg(fields));
    if (recordSize <= 0 || records < 0 || headerSize <= 0 || blockKb <= 0 || blocks < 0)
        return refuse(QStringLiteral("Satzlänge %1, %2 Sätze").arg(recordSize).arg(records));
    // Header plus all blocks, figured in double so that large values cannot overflow, must not be
    // longer than the file.
    if (headerSize + blocks * blockKb * 1024 > double(fileSize))
        return refuse(QStringLiteral("die Datei ist kürzer als ihr Kopf angibt"));
    // theonumrecords is how many records the blocks can hold; -1 (unknown) skips this check.
    if (fitting >= 0 && records > fitting)
        return refuse(QStringLiteral("%1 Sätze in Blöcken für %2").arg(records).arg(fitting));
    m_rowCount = records;
    // m_record is the buffer that every readRow fills; readFields must match its size.
    m_record.resize(recordSize);
    const float codePage = headerValue(doc, "codepage");
    // pxlib gives the code page as a float; it is truncated to an int for the codepage functions.
    m_codePage = int(codePage);
    if (!codepage::isSupported(m_codePage)) {
        *error = QStringLiteral("der Zeichensatz %1 der Tabelle wird nicht unterstützt "
                                "(unterstützt: 437, 850, 1252)")
                     .arg(m_codePage);
        return false;
    }
    return true;
}

bool SourceTable::readFields(QString* error) {
    pxdoc_t* doc = m_doc->doc;
    const int count = PX_get_num_fields(doc);
    const pxfield_t* fields = PX_get_fields(doc);
    if (!fields) {
        *error = QStringLiteral("die Felder der Tabelle sind nicht lesbar");
        return false;
    }
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const pxfield_t& raw = fields[i];
        SourceField field;
        // A missing name reads as empty; at most 256 bytes are decoded, and a name that does not
        // decode also becomes empty.
        const char* name = raw.px_fname ? raw.px_fname : "";
        field.name = codepage::decode(m_codePage, QByteArrayView(name, qstrnlen(name, 256)))
                         .value_or(QString());
        // px_ftype is a char; going through unsigned char keeps codes above 0x7F positive.
        field.type = static_cast<unsigned char>(raw.px_ftype);
        field.length = raw.px_flen;
        const TypeInfo* info = typeInfo(field.type);
        if (!info || field.length < info->minLength || field.length > info->maxLength) {
            *error = QStringLiteral("das Feld „%1“ hat einen unbekannten Typ oder eine "
                                    "falsche Länge (%2, %3 Bytes)")
                         .arg(field.name, sourceTypeName(field.type))
                         .arg(field.length);
            return false;
        }
        field.supported = info->supported;
        total += field.length;
        m_fields.append(field);
    }
    // The field lengths must add up to the record size, so readRow's walk through m_record ends
    // exactly at its end.
    if (total != m_record.size()) {
        *error = QStringLiteral("die Felder ergeben %1 Bytes, ein Satz hat %2")
                     .arg(total)
                     .arg(m_record.size());
        return false;
    }
    return true;
}

// Null when the code page cannot decode the bytes, with the reason in *error; callers fall back to
// an empty string, and readRow then fails on the reason.
std::optional<QString> SourceTable::text(QByteArrayView bytes, QString* error) const {
    auto decoded = codepage::decode(m_codePage, bytes);
    if (!decoded)
        *error = QStringLiteral("Zeichensatz %1 nicht unterstützt").arg(m_codePage);
    return decoded;
}

bool SourceTable::readRow(int row, QVariantList* values, QString* error) {
    values->clear();
    if (row < 0 || row >= m_rowCount) {
        *error = QStringLiteral("Satz %1 gibt es nicht").arg(row + 1);
        return false;
    }
    int deleted = 0;
    // Zeroing first means that any byte pxlib leaves unwritten reads as an empty field.
    std::memset(m_record.data(), 0, m_record.size());
    if (!PX_get_record2(m_doc->doc, row, m_record.data(), &deleted, nullptr)) {
        const QString reason = m_doc->takeError();
        *error = QStringLiteral("Satz %1 ist nicht lesbar%2")
                     .arg(row + 1)
                     .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        return false;
    }
    char* data = m_record.data();
    // data advances by each field's length, unsupported fields included, so every field starts
    // where the file puts it.
    for (const SourceField& field : std::as_const(m_fields)) {
        QString reason;
        const QVariant value = field.supported ? valueOf(field, data, &reason) : QVariant();
        // Any reason fails the whole row, even when a value came back.
        if (!reason.isEmpty()) {
            *error = QStringLiteral("Satz %1, Feld „%2“: %3").arg(row + 1).arg(field.name, reason);
            return false;
        }
        values->append(value);
        data += field.length;
    }
    return true;
}

QVariant SourceTable::valueOf(const SourceField& field, char* data, QString* error) {
    pxdoc_t* doc = m_doc->doc;
    const int length = field.length;
    // An empty field is all zero bytes (a stored zero has its sign bit set).
    if (std::all_of(data, data + length, [](char c) { return c == 0; }))
        return {};
    switch (SourceType(field.type)) {
    case SourceType::Alpha: {
        // Text ends at the first NUL or at the field's length; a field that begins with NUL is
        // null.
        const QByteArrayView bytes(data, qstrnlen(data, size_t(length)));
        if (bytes.isEmpty())
            return {};
        return text(bytes, error).value_or(QString());
    }
    case SourceType::Short: {
        short value = 0;
        // A non-positive pxlib result means no value, which reads as null.
        if (PX_get_data_short(doc, data, length, &value) <= 0)
            return {};
        return qint64(value);
    }
    case SourceType::Long:
    case SourceType::AutoInc: {
        long value = 0;
        if (PX_get_data_long(doc, data, length, &value) <= 0)
            return {};
        return qint64(value);
    }
    case SourceType::Currency:
    case SourceType::Number: {
        double value = 0;
        if (PX_get_data_double(doc, data, length, &value) <= 0)
            return {};
        return value;
    }
    case SourceType::Logical: {
        char value = 0;
        if (PX_get_data_byte(doc, data, length, &value) <= 0)
            return {};
        return value != 0;
    }
    case SourceType::Date: {
        long day = 0;
        if (PX_get_data_long(doc, data, length, &day) <= 0)
            return {};
        // An invalid date sets the reason, which makes readRow fail the row.
        const QDate date = dateOfDay(day);
        if (!date.isValid())
            *error = QStringLiteral("ungültiges Datum (Tag %1)").arg(day);
        return date;
    }
    case SourceType::Time: {
        long ms = 0;
        if (PX_get_data_long(doc, data, length, &ms) <= 0)
            return {};
        // Valid times run from 0 to 86 399 999 ms.
        if (ms < 0 || ms >= kMsPerDay) {
            *error = QStringLiteral("ungültige Uhrzeit (%1 ms)").arg(ms);
            return {};
        }
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case SourceType::Timestamp: {
        double ms = 0;
        if (PX_get_data_double(doc, data, length, &ms) <= 0)
            return {};
        // Values below one day would fall before 1 January of year 1, and the negated test also
        // refuses NaN. For example, 2 × 86 400 000 + 3 600 000 ms gives day 2 at 01:00, that is 2
        // January of year 1.
        if (!(ms >= kMsPerDay && ms < 1e17)) {
            *error = QStringLiteral("ungültiger Zeitstempel");
            return {};
        }
        const auto whole = qint64(ms);
        const QDate date = dateOfDay(whole / kMsPerDay);
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(whole % kMsPerDay)));
    }
    case SourceType::Memo:
    case SourceType::FormattedMemo: {
        // The memo field holds its leader followed by the 10-byte pointer.
        const auto pointer = MemoPointer::fromField(QByteArrayView(data, length));
        if (!pointer) {
            *error = QStringLiteral("Memo-Feld zu kurz");
            return {};
        }
        // m_memo.read fills *error itself when it yields nothing.
        const std::optional<QByteArray> bytes = m_memo.read(*pointer, error);
        if (!bytes)
            return {};
        // The memo text also ends at its first NUL.
        const QByteArrayView content(bytes->constData(),
                                     qstrnlen(bytes->constData(), size_t(bytes->size())));
        if (content.isEmpty())
            return {};
        return text(content, error).value_or(QString());
    }
    // Types without a case, including the unsupported ones, read as null.
    default:
        return {};
    }
}

} // namespace qv::paradox
