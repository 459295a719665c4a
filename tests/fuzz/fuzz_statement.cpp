// Feeds arbitrary bytes to the reader of CSV statements: decoding, the guess
// of separator, decimal mark and date format, the column mapping, and the
// number and date reading of every cell. Any file must be read without a
// crash, and what is read must hang together: one role a header column,
// each row's line inside the file and after the one before, a date read only
// as a valid date.
#include "evaluations/FuelStatement.h"
#include "evaluations/RefuellingImport.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace qv::statement;

void require(bool condition) {
    if (!condition)
        std::abort();
}

qsizetype linesOf(const QString& text) {
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') &&
             (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++lines;
    }
    return lines;
}

void readCells(const Sheet& sheet, const Layout& layout) {
    for (const QStringList& row : sheet.rows) {
        for (const QString& cell : row) {
            for (QChar mark : {QChar(u','), QChar(u'.'), layout.decimalMark}) {
                if (const auto number = parseNumber(cell, mark))
                    require(std::isfinite(*number));
            }
            for (DateFormat format :
                 {DateFormat::German, DateFormat::Iso, DateFormat::GermanShortYear}) {
                if (const auto date = parseDate(cell, format))
                    require(date->isValid());
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decode(bytes);
    Layout layout;
    const Sheet sheet = read(text, &layout);

    const QChar separator = guessSeparator(text);
    require(layout.separator == separator);
    require(separator == QLatin1Char(';') || separator == QLatin1Char(',') ||
            separator == QLatin1Char('\t'));
    require(layout.decimalMark == QLatin1Char(',') || layout.decimalMark == QLatin1Char('.'));
    require(layout.roles.size() == sheet.header.size());
    for (Role role : AllRoles) {
        if (role != Role::None)
            require(layout.roles.count(role) <= 1);
    }
    require(sheet.lines.size() == sheet.rows.size());
    const qsizetype lines = linesOf(text);
    for (qsizetype r = 0; r < sheet.lines.size(); ++r) {
        require(sheet.lines[r] >= 1 && sheet.lines[r] <= lines);
        require(r == 0 || sheet.lines[r] > sheet.lines[r - 1]);
    }
    for (const QString& name : sheet.header)
        roleOfHeader(name);
    readCells(sheet, layout);
    qv::refuellingimport::mappingProblem(layout);
    return 0;
}
