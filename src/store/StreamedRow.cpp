/*
 * Reads the column values of the current row of an sqlite statement into Qt and standard types
 * without copying the row. Each getter asks the statement again, so it returns the values of
 * whatever row the statement is on at the time of the call.
 */
#include "store/StreamedRow.h"

#include <sqlite3.h>

namespace qv {

bool StreamedRow::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

double StreamedRow::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

qint64 StreamedRow::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

// sqlite3_column_bytes is called after sqlite3_column_text, so the length is that of the UTF-8
// form, and embedded zero bytes are kept. The view points into the statement's buffer. A null text
// pointer, as for SQL NULL, gives an empty view.
std::string_view StreamedRow::utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    return std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column)));
}

QString StreamedRow::text(int column) const {
    const std::string_view value = utf8(column);
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Only text exactly 10 bytes long is parsed, with digits expected at positions 0–3, 5–6 and 8–9;
// the separator characters are not checked. A non-digit in the month or day makes that part -1,
// which gives an invalid QDate.
QDate StreamedRow::date(int column) const {
    const std::string_view value = utf8(column);
    if (value.size() != 10)
        return {};
    // Reads `digits` decimal digits starting at `at` and returns -1 at the first byte that is not
    // a digit.
    auto number = [&](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (value[i] < '0' || value[i] > '9')
                return -1;
            n = n * 10 + (value[i] - '0');
        }
        return n;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

} // namespace qv
