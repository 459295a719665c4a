/*
 * Writes rows into a one-sheet XLSX through libxlsxwriter in constant-memory mode. Calls go in
 * order: begin creates the workbook, its formats and the bold header row; addRow takes one record
 * per call, cells indexed like the columns given to begin; finish applies the column widths and
 * closes the file, throwing on a write error. Each written cell goes through widen, which keeps
 * the widest value per column, capped at 60 characters, until finish applies it. If finish is
 * never reached, the destructor still closes the workbook.
 */
#include "store/XlsxSheetWriter.h"

#include "store/EngineError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>

namespace qv {

namespace {

constexpr int MaxTextLength = 32767; // characters a cell can hold
constexpr int MaxColumnWidth = 60;

QString errorText(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// Characters of a UTF-8 text: its bytes that start a character.
int characterCount(const char* text, int length) {
    int count = 0;
    for (int i = 0; i < length; ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

// The widest line of a text, for the column width.
int widestLine(const char* text, int length) {
    int widest = 0;
    int start = 0;
    // Running to i == length also measures a last line without a newline: "ab\ncde" gives 3.
    for (int i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            widest = std::max(widest, characterCount(text + start, i - start));
            start = i + 1;
        }
    }
    return widest;
}

int digitsOf(double value, bool money) {
    char buffer[64];
    const auto result =
        money ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    const int length = int(result.ptr - buffer);
    // Adds one character per four for separators: 1234.5 as money is "1234.50", length 7, giving
    // 8.
    return money ? length + length / 4 : length; // thousands separators
}

bool readIsoDate(const char* text, int length, lxw_datetime* date) {
    // Only the shape "YYYY-MM-DD" from 1900 on becomes a date; anything else returns false and
    // writeCell writes it as text.
    if (length != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const QDate d = QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    if (!d.isValid() || d.year() < 1900)
        return false;
    *date = lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
    return true;
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& path) : m_path(QFile::encodeName(path)) {
}

XlsxSheetWriter::~XlsxSheetWriter() {
    // A workbook never finished is closed without its file counting: the
    // caller removes it.
    if (m_workbook)
        workbook_close(m_workbook);
}

void XlsxSheetWriter::begin(const FieldList& columns) {
    lxw_workbook_options options{};
    // Constant-memory mode streams each row to a temporary file, so rows must be written in
    // increasing order.
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(m_path.constData(), &options);
    if (!m_workbook)
        throw EngineError(QStringLiteral("Die Datei „%1“ kann nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(QFile::decodeName(m_path))));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    m_header = workbook_add_format(m_workbook);
    format_set_bold(m_header);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "DD.MM.YYYY");
    m_money = workbook_add_format(m_workbook);
    format_set_num_format(m_money, "#,##0.00");
    m_integer = workbook_add_format(m_workbook);
    format_set_num_format(m_integer, "0");
    m_columns = columns;
    m_widths.fill(0, columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QByteArray name = columns[c].name.toUtf8();
        worksheet_write_string(m_sheet, 0, lxw_col_t(c), name.constData(), m_header);
        // Each header name starts its column's width.
        widen(int(c), int(columns[c].name.size()) + 2); // room for the filter arrow of a user
    }
    // Freezes everything above row 1, so the header stays visible while scrolling.
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 1;
}

void XlsxSheetWriter::addRow(const SheetCell* cells) {
    // Data rows start at index 1, so indexes up to MaxRows (1048575) fit; the next row throws
    // before anything is written.
    if (m_row > quint32(MaxRows))
        throw EngineError(QStringLiteral("Eine XLSX-Datei fasst höchstens 1.048.575 Zeilen; "
                                         "bitte als CSV exportieren."));
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        writeCell(int(c), m_columns[c], cells[c]);
    ++m_row;
}

void XlsxSheetWriter::writeCell(int column, const FieldDef& field, const SheetCell& cell) {
    const lxw_col_t col = lxw_col_t(column);
    switch (cell.kind) {
    case SheetCell::Kind::Null:
        // A null leaves the cell empty and the width unchanged.
        return;
    case SheetCell::Kind::Text: {
        lxw_datetime date;
        if (field.type == FieldType::Date && readIsoDate(cell.text, cell.length, &date)) {
            worksheet_write_datetime(m_sheet, m_row, col, &date, m_date);
            widen(column, 10);
            return;
        }
        writeText(column, cell.text, cell.length);
        return;
    }
    case SheetCell::Kind::Integer:
        if (field.type == FieldType::Logical) {
            worksheet_write_boolean(m_sheet, m_row, col, cell.integer != 0, nullptr);
            widen(column, 6);
        } else if (field.type == FieldType::Money) {
            worksheet_write_number(m_sheet, m_row, col, double(cell.integer), m_money);
            widen(column, digitsOf(double(cell.integer), true));
        } else {
            // Other integer fields get the "0" format, which shows the number without decimals.
            worksheet_write_number(m_sheet, m_row, col, double(cell.integer), m_integer);
            widen(column, digitsOf(double(cell.integer), false));
        }
        return;
    case SheetCell::Kind::Real: {
        const bool money = field.type == FieldType::Money;
        worksheet_write_number(m_sheet, m_row, col, cell.real, money ? m_money : nullptr);
        widen(column, digitsOf(cell.real, money));
        return;
    }
    }
}

void XlsxSheetWriter::writeText(int column, const char* text, int length) {
    QByteArray value(text, length);
    if (characterCount(text, length) > MaxTextLength)
        value = QString::fromUtf8(value).left(MaxTextLength).toUtf8();
    worksheet_write_string(m_sheet, m_row, lxw_col_t(column), value.constData(), nullptr);
    widen(column, widestLine(text, length));
}

void XlsxSheetWriter::widen(int column, int characters) {
    // Widths only grow, and no value pushes a column past MaxColumnWidth.
    m_widths[column] = std::max(m_widths[column], std::min(characters, MaxColumnWidth));
}

void XlsxSheetWriter::finish() {
    for (qsizetype c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c] + 1.0, nullptr);
    lxw_workbook* workbook = m_workbook;
    // Clearing the member first keeps the destructor from closing the workbook a second time, even
    // when this close fails and throws.
    m_workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EngineError(
            QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(QFile::decodeName(m_path)), errorText(error)));
}

} // namespace qv
