#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QByteArray;

namespace qv {

// A CSV statement of refuellings (a fuel card's statement, another logbook's
// export) as text: its encoding, separator, decimal mark, date format and
// what each column holds, guessed from the file and open to correction.
namespace statement {

enum class Role { None, Plate, Date, Driver, Odometer, Litres, Amount, Price };
enum class DateFormat { German, Iso, GermanShortYear };

struct Layout {
    QChar separator = QLatin1Char(';');
    QChar decimalMark = QLatin1Char(',');
    DateFormat dateFormat = DateFormat::German;
    QList<Role> roles; // one a column
    int columnOf(Role role) const { return int(roles.indexOf(role)); }
};

struct Sheet {
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // the line of the file each row starts on
};

// UTF-16 behind its byte-order mark, UTF-8 (with or without byte-order
// mark), else Windows-1252.
QString decode(const QByteArray& bytes);
// The separator the header line uses most: semicolon, comma or tab.
QChar guessSeparator(const QString& text);
// Fields in quotes may hold separators, doubled quotes and line breaks.
// Empty lines are skipped. The first record is the header.
Sheet parse(const QString& text, QChar separator);
// The text read, parsed with its guessed separator, with the guessed layout.
Sheet read(const QString& text, Layout* layout);

Role roleOfHeader(const QString& name);
Layout guessLayout(const Sheet& sheet, QChar separator);

std::optional<double> parseNumber(const QString& text, QChar decimalMark);
std::optional<QDate> parseDate(const QString& text, DateFormat format);

QString roleName(Role role); // "Kennzeichen", "Datum", ...
QString dateFormatName(DateFormat format);
inline const QList<Role> AllRoles = {Role::None,     Role::Plate,  Role::Date,   Role::Driver,
                                     Role::Odometer, Role::Litres, Role::Amount, Role::Price};

} // namespace statement
} // namespace qv
