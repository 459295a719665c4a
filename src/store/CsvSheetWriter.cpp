/*
 * Writes a semicolon-separated UTF-8 sheet with a byte order mark and CRLF line ends. begin opens
 * the file and writes a header of field names, addRow formats one cell per column by its field
 * type into a buffer that is written out once it reaches 1 MiB, and finish writes the rest and
 * closes the file. Text is quoted only when it holds a separator, a quote or a line break; numbers
 * get a decimal comma, logical values "Ja"/"Nein" and dates DD.MM.YYYY. A failed write throws
 * EngineError naming the file.
 */
#include "store/CsvSheetWriter.h"

#include "store/EngineError.h"

#include <QDir>
#include <charconv>
#include <cstring>

namespace qv {

namespace {

// The buffer gets 4096 bytes beyond this, so a row that crosses the limit usually fits without a
// reallocation.
constexpr size_t FlushSize = 1 << 20;

bool needsQuotes(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ';' || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

// a"b;c is written as "a""b;c".
void appendText(std::string& out, const char* text, int length) {
    if (!needsQuotes(text, length)) {
        out.append(text, size_t(length));
        return;
    }
    out += '"';
    for (int i = 0; i < length; ++i) {
        if (text[i] == '"')
            out += '"';
        out += text[i];
    }
    out += '"';
}

// The number with a decimal comma: as short as it reads back exactly, or
// with two decimals for money.
void appendNumber(std::string& out, double value, bool money) {
    // -0.0 compares equal to 0.0, so this replaces it with positive zero.
    if (value == 0.0)
        value = 0.0; // no "-0"
    char buffer[64];
    // Without money the shortest exact form is written, so 12.5 gives "12,5"; money is fixed to
    // two places, so 12.5 gives "12,50".
    const auto result =
        money ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    for (char* p = buffer; p != result.ptr; ++p) {
        if (*p == '.')
            *p = ',';
    }
    // A small negative such as -0.004 rounds to "-0,00" and is written as "0,00"; the comparison
    // covers only the characters written.
    if (money && std::strncmp(buffer, "-0,00", size_t(result.ptr - buffer)) == 0) {
        out += "0,00";
        return;
    }
    out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, qint64 value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// "YYYY-MM-DD" -> "DD.MM.YYYY"; anything else as it is.
void appendDate(std::string& out, const char* text, int length) {
    // Only the length and the two dashes are checked; the digits themselves are not.
    if (length == 10 && text[4] == '-' && text[7] == '-') {
        out.append(text + 8, 2);
        out += '.';
        out.append(text + 5, 2);
        out += '.';
        out.append(text, 4);
        return;
    }
    appendText(out, text, length);
}

} // namespace

CsvSheetWriter::CsvSheetWriter(const QString& path) : m_file(path) {
}

void CsvSheetWriter::begin(const FieldList& columns) {
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EngineError(
            QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_columns = columns;
    m_buffer.reserve(FlushSize + 4096);
    // The file starts with the UTF-8 byte order mark.
    m_buffer = "\xEF\xBB\xBF";
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0)
            m_buffer += ';';
        const QByteArray name = columns[c].name.toUtf8();
        appendText(m_buffer, name.constData(), int(name.size()));
    }
    m_buffer += "\r\n";
}

void CsvSheetWriter::appendCell(std::string& out, const FieldDef& field, const SheetCell& cell) {
    switch (cell.kind) {
    // A null cell is left empty between its separators.
    case SheetCell::Kind::Null:
        return;
    case SheetCell::Kind::Text:
        if (field.type == FieldType::Date)
            appendDate(out, cell.text, cell.length);
        else
            appendText(out, cell.text, cell.length);
        return;
    case SheetCell::Kind::Integer:
        // Any nonzero logical value is "Ja"; an integer money value is written with two decimals,
        // so 5 gives "5,00".
        if (field.type == FieldType::Logical)
            out += cell.integer != 0 ? "Ja" : "Nein";
        else if (field.type == FieldType::Money)
            appendNumber(out, double(cell.integer), true);
        else
            appendInteger(out, cell.integer);
        return;
    case SheetCell::Kind::Real:
        appendNumber(out, cell.real, field.type == FieldType::Money);
        return;
    }
}

void CsvSheetWriter::addRow(const SheetCell* cells) {
    // cells must hold at least one entry per column given to begin.
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            m_buffer += ';';
        appendCell(m_buffer, m_columns[c], cells[c]);
    }
    m_buffer += "\r\n";
    flushIfFull();
}

void CsvSheetWriter::flushIfFull() {
    if (m_buffer.size() >= FlushSize)
        flush();
}

void CsvSheetWriter::flush() {
    if (m_buffer.empty())
        return;
    // A short write counts as a failure; the buffer is then kept.
    if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
        throw EngineError(
            QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_buffer.clear();
}

void CsvSheetWriter::finish() {
    flush();
    // QFile::flush hands Qt's buffered bytes to the system; it does not sync them to disk.
    if (!m_file.flush())
        throw EngineError(
            QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_file.close();
}

} // namespace qv
