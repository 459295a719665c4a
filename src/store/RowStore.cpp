/*
 * Packs query result rows into compact byte strings held in memory blocks that never move.
 * appendFromStatement encodes the statement's current row as one tag byte per value followed by
 * its payload, and reserve places the bytes in a block. m_rows keeps only a pointer to the start
 * of each row. value, row, bindRow and profile all walk a row from its start with skipValue, so
 * reaching column k means skipping k values. Numbers and lengths are copied with memcpy in host
 * byte order.
 */
#include "store/RowStore.h"

#include <cstring>
#include <sqlite3.h>

namespace qv {

namespace {

// Every stored value begins with one of these tags. The payload that follows is empty for Null, 1
// byte for Int8, 4 for Int32, 8 for Int64 and Real, a 1-byte length plus the text for ShortText,
// and a 4-byte length plus the bytes for LongText and Blob.
enum Tag : char { Null = 0, Int8, Int32, Int64, Real, ShortText, LongText, Blob };

// 4 MiB per block. A single row larger than this gets a block of exactly its own size (see
// reserve).
constexpr size_t BlockSize = 4u << 20;

// Finds the end of the value from its tag's payload length. For example, ShortText "Audi" is the
// tag, a length byte of 4 and four bytes, so the result is p+6. Lengths are read with memcpy
// because p need not be aligned.
const char* skipValue(const char* p) {
    switch (Tag(*p)) {
    case Null:
        return p + 1;
    case Int8:
        return p + 2;
    case Int32:
        return p + 5;
    case Int64:
    case Real:
        return p + 9;
    case ShortText:
        return p + 2 + static_cast<unsigned char>(p[1]);
    case LongText:
    case Blob: {
        quint32 n;
        std::memcpy(&n, p + 1, 4);
        return p + 5 + n;
    }
    }
    return p + 1;
}

QVariant decode(const char* p) {
    switch (Tag(*p)) {
    case Null:
        return {};
    case Int8:
        // Reading the byte through signed char keeps the sign, so a stored 0xFF comes back as -1.
        // Every integer width comes back as a qint64.
        return QVariant(qint64(static_cast<signed char>(p[1])));
    case Int32: {
        qint32 v;
        std::memcpy(&v, p + 1, 4);
        return QVariant(qint64(v));
    }
    case Int64: {
        qint64 v;
        std::memcpy(&v, p + 1, 8);
        return QVariant(v);
    }
    case Real: {
        double v;
        std::memcpy(&v, p + 1, 8);
        return QVariant(v);
    }
    case ShortText:
        return QVariant(QString::fromUtf8(p + 2, static_cast<unsigned char>(p[1])));
    case LongText:
    case Blob: {
        quint32 n;
        std::memcpy(&n, p + 1, 4);
        // LongText and Blob share the same length layout, and only the tag decides between QString
        // and QByteArray.
        if (Tag(*p) == Blob)
            return QVariant(QByteArray(p + 5, qsizetype(n)));
        return QVariant(QString::fromUtf8(p + 5, qsizetype(n)));
    }
    }
    return {};
}

} // namespace

// A bump allocator. When the request does not fit in the current block, a new block is opened and
// the rest of the old one stays unused. Blocks are never reallocated, which keeps the pointers in
// m_rows valid. m_bytes counts whole blocks: with 3 MiB used, a 2 MiB request opens a fresh 4 MiB
// block, and a 6 MiB request gets a 6 MiB block.
char* RowStore::reserve(size_t bytes) {
    if (m_blocks.empty() || m_blockUsed + bytes > m_blockSize) {
        m_blockSize = std::max(BlockSize, bytes);
        m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
        m_blockUsed = 0;
        m_bytes += m_blockSize;
    }
    char* p = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += bytes;
    return p;
}

void RowStore::appendFromStatement(sqlite3_stmt* stmt) {
    // One pass over the columns into a scratch buffer, then one copy into
    // the block: every sqlite3_column_* call is paid once.
    thread_local std::vector<char> scratch;
    scratch.clear();
    auto put = [](const void* data, size_t n) {
        const char* bytes = static_cast<const char*>(data);
        scratch.insert(scratch.end(), bytes, bytes + n);
    };
    for (int c = 0; c < m_columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, c);
            // The width is chosen by range: 100 takes 2 bytes (Int8), 70000 takes 5 (Int32), and
            // 5000000000 takes 9 (Int64).
            if (v >= -128 && v <= 127) {
                scratch.push_back(Int8);
                scratch.push_back(static_cast<char>(v));
            } else if (v >= INT32_MIN && v <= INT32_MAX) {
                scratch.push_back(Int32);
                const qint32 w = qint32(v);
                put(&w, 4);
            } else {
                scratch.push_back(Int64);
                put(&v, 8);
            }
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, c);
            scratch.push_back(Real);
            put(&v, 8);
            break;
        }
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, so sqlite3_column_bytes reports the UTF-8
            // length of that text.
            const auto* text = sqlite3_column_text(stmt, c);
            const quint32 n = quint32(sqlite3_column_bytes(stmt, c));
            // A length up to 255 fits in the single length byte. A 256-byte text therefore becomes
            // LongText.
            if (n < 256) {
                scratch.push_back(ShortText);
                scratch.push_back(static_cast<char>(n));
            } else {
                scratch.push_back(LongText);
                put(&n, 4);
            }
            put(text, n);
            break;
        }
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(stmt, c);
            const quint32 n = quint32(sqlite3_column_bytes(stmt, c));
            scratch.push_back(Blob);
            put(&n, 4);
            put(data, n);
            break;
        }
        // Reached for SQLITE_NULL.
        default:
            scratch.push_back(Null);
            break;
        }
    }
    // The whole row is copied into one reservation, so a row never spans two blocks and skipValue
    // can walk it without interruption.
    char* start = reserve(scratch.size());
    std::memcpy(start, scratch.data(), scratch.size());
    m_rows.push_back(start);
}

// A row or column out of range yields an invalid QVariant.
QVariant RowStore::value(qsizetype row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    const char* p = m_rows[size_t(row)];
    for (int c = 0; c < column; ++c)
        p = skipValue(p);
    return decode(p);
}

// The row is not range-checked, so it must exist. SQLITE_STATIC makes SQLite read text and blobs
// directly from the block, so clear must not run while the statement still uses these bindings.
void RowStore::bindRow(qsizetype row, sqlite3_stmt* stmt) const {
    const char* p = m_rows[size_t(row)];
    for (int c = 0; c < m_columns; ++c) {
        const int parameter = c + 1;
        switch (Tag(*p)) {
        case Null:
            sqlite3_bind_null(stmt, parameter);
            break;
        case Int8:
            sqlite3_bind_int64(stmt, parameter, static_cast<signed char>(p[1]));
            break;
        case Int32: {
            qint32 v;
            std::memcpy(&v, p + 1, 4);
            sqlite3_bind_int64(stmt, parameter, v);
            break;
        }
        case Int64: {
            qint64 v;
            std::memcpy(&v, p + 1, 8);
            sqlite3_bind_int64(stmt, parameter, v);
            break;
        }
        case Real: {
            double v;
            std::memcpy(&v, p + 1, 8);
            sqlite3_bind_double(stmt, parameter, v);
            break;
        }
        case ShortText:
            sqlite3_bind_text(stmt, parameter, p + 2, static_cast<unsigned char>(p[1]),
                              SQLITE_STATIC);
            break;
        case LongText:
        case Blob: {
            quint32 n;
            std::memcpy(&n, p + 1, 4);
            if (Tag(*p) == Blob)
                sqlite3_bind_blob(stmt, parameter, p + 5, int(n), SQLITE_STATIC);
            else
                sqlite3_bind_text(stmt, parameter, p + 5, int(n), SQLITE_STATIC);
            break;
        }
        }
        p = skipValue(p);
    }
}

QVector<QVariant> RowStore::row(qsizetype row) const {
    // For a row out of range, the caller still gets m_columns invalid values, not an empty vector.
    QVector<QVariant> values(m_columns);
    if (row < 0 || row >= rowCount())
        return values;
    const char* p = m_rows[size_t(row)];
    for (int c = 0; c < m_columns; ++c) {
        values[c] = decode(p);
        p = skipValue(p);
    }
    return values;
}

void RowStore::clear() {
    m_blocks.clear();
    m_rows.clear();
    // The column count is kept, so the store can be filled again with the same shape.
    m_blockUsed = m_blockSize = m_bytes = 0;
}

// Scans every row. Null and Blob values set no flag. maxTextLength counts QString units rather
// than UTF-8 bytes, which is why the text is decoded first: "Müller" is 7 bytes but has length 6.
RowStore::ColumnProfile RowStore::profile(int column) const {
    ColumnProfile result;
    for (const char* start : m_rows) {
        const char* p = start;
        for (int c = 0; c < column; ++c)
            p = skipValue(p);
        switch (Tag(*p)) {
        case Int8:
        case Int32:
        case Int64:
            result.anyInteger = true;
            break;
        case Real:
            result.anyReal = true;
            break;
        case ShortText:
        case LongText: {
            result.anyText = true;
            const QVariant v = decode(p);
            result.maxTextLength = std::max(result.maxTextLength, int(v.toString().size()));
            break;
        }
        default:
            break;
        }
    }
    return result;
}

} // namespace qv
