/*
 * Turns a CSV statement of refuellings into rows and a guessed layout. decode picks the text
 * encoding from the raw bytes, and guessSeparator counts candidate separators in the header line.
 * parse splits the text into a header, rows and the file line each row starts on. guessLayout
 * gives each header column a role, then guesses the decimal mark and date format from the values
 * under those roles. read runs these steps in that order, because the value guesses need parsed
 * rows and assigned roles; parseNumber and parseDate later read single cells under the layout's
 * choices.
 */
#include "evaluations/FuelStatement.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qv::statement {

namespace {

// The header line, up to the first line break outside quotes.
QString firstLine(const QString& text) {
    // A quote switches the quoted state, so a line break inside a quoted header field does not end
    // the header; a doubled quote switches twice and changes nothing.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            return text.left(i);
    }
    // Text without any line break is one header line.
    return text;
}

// Counts with the same quote rule as firstLine, so for Datum;"Preis; brutto";Liter and a semicolon
// the result is 2.
int countOutsideQuotes(const QString& line, QChar wanted) {
    int count = 0;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == wanted)
            ++count;
    }
    return count;
}

// Lower case with everything but letters and digits dropped: "Km-Stand" becomes "kmstand",
// "Preis/l" becomes "preisl".
QString normalizedHeader(const QString& name) {
    QString result;
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber())
            result += c;
    }
    return result;
}

// A substring test, so the order of the tests in roleOfHeader decides headers that hold words of
// two roles.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

// A column's values that are numbers with a comma and no point (or the
// other way round) tell the decimal mark.
QChar guessDecimalMark(const Sheet& sheet, const Layout& layout) {
    // Reads at most the first 200 rows of the litres, amount and price columns. A value like
    // "1.234,56" or "45,2" counts for the comma, "1,234.56" or "45.2" for the point; whole numbers
    // such as "45" count for neither.
    int comma = 0, point = 0;
    static const QRegularExpression commaNumber(QStringLiteral("^-?[0-9.]*,[0-9]+$"));
    static const QRegularExpression pointNumber(QStringLiteral("^-?[0-9,]*\\.[0-9]+$"));
    for (Role role : {Role::Litres, Role::Amount, Role::Price}) {
        const int column = layout.columnOf(role);
        if (column < 0)
            continue;
        for (qsizetype r = 0; r < sheet.rows.size() && r < 200; ++r) {
            const QString value = sheet.rows[r].value(column).trimmed();
            if (value.contains(QLatin1Char(',')) && commaNumber.match(value).hasMatch())
                ++comma;
            else if (value.contains(QLatin1Char('.')) && pointNumber.match(value).hasMatch())
                ++point;
        }
    }
    // The point needs strictly more votes, so a tie or no evidence at all gives the comma.
    return point > comma ? QLatin1Char('.') : QLatin1Char(',');
}

DateFormat guessDateFormat(const Sheet& sheet, const Layout& layout) {
    const int column = layout.columnOf(Role::Date);
    for (qsizetype r = 0; column >= 0 && r < sheet.rows.size() && r < 200; ++r) {
        const QString value = sheet.rows[r].value(column).trimmed();
        // The first row whose date reads in any format decides; ISO is tried first, then German
        // with four-digit years before the two-digit form.
        for (DateFormat format : {DateFormat::Iso, DateFormat::German, DateFormat::GermanShortYear})
            if (parseDate(value, format))
                return format;
    }
    // German when there is no date column or no value reads in any format.
    return DateFormat::German;
}

} // namespace

QString decode(const QByteArray& bytes) {
    // A spreadsheet's "Unicode text" is UTF-16 behind its byte-order mark.
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    // Only a leading byte-order mark selects UTF-16, and the two mark bytes are cut off before
    // decoding; if the rest does not decode cleanly, UTF-8 is tried next.
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16.decode(bytes.mid(2));
        if (!utf16.hasError())
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // UTF-8 that decodes without error wins, with a leading U+FEFF mark removed; a lone byte above
    // 127, such as a Windows-1252 umlaut, is not valid UTF-8 and leads on to the next step.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder windows("windows-1252");
    // The Windows-1252 decoder is used only when the Qt build provides it; otherwise each byte
    // maps to the Latin-1 character of the same value.
    if (windows.isValid())
        return windows.decode(bytes);
    return QString::fromLatin1(bytes);
}

QChar guessSeparator(const QString& text) {
    const QString header = firstLine(text);
    // Semicolon is the starting choice; comma or tab replace it only with strictly more
    // occurrences outside quotes, so "Datum,Liter;Betrag" keeps the semicolon, and an empty header
    // gives it too.
    QChar best = QLatin1Char(';');
    int bestCount = countOutsideQuotes(header, best);
    for (QChar candidate : {QLatin1Char(','), QLatin1Char('\t')}) {
        const int count = countOutsideQuotes(header, candidate);
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

Sheet parse(const QString& text, QChar separator) {
    Sheet sheet;
    QStringList record;
    QString field;
    // quoted is true between an opening and a closing quote; wasQuoted marks that the current
    // field began with a quote, so endField keeps its blanks instead of trimming them.
    bool quoted = false;
    bool wasQuoted = false;
    // line counts physical lines, recordLine the line the current record began on; a line break
    // inside quotes moves the first but not the second, so a row's reported line is where it
    // starts.
    int line = 1;
    int recordLine = 1;
    auto endField = [&] {
        record.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endField();
        // A record of one empty field is an empty line and is dropped; the first record kept
        // becomes the header, every later one a row with its start line.
        const bool empty = record.size() == 1 && record.first().isEmpty();
        if (!empty) {
            if (sheet.header.isEmpty() && sheet.rows.isEmpty()) {
                sheet.header = record;
            } else {
                sheet.rows.append(record);
                sheet.lines.append(recordLine);
            }
        }
        record.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character and both are
                // consumed; a single one closes the quoted part.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Only LF advances the line count inside quotes, so a quoted CRLF counts once.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks came before it in the field,
        // and those blanks are dropped; a quote in mid-field, as in 12", stays part of the text.
        if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            field.clear();
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF is one line break; a lone CR or LF also ends the record.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else {
            field += c;
        }
    }
    // Ends a last record that has no trailing line break; text ending in a line break leaves
    // nothing pending and adds no record.
    if (!field.isEmpty() || !record.isEmpty() || wasQuoted)
        endRecord();
    return sheet;
}

Sheet read(const QString& text, Layout* layout) {
    // The layout is written through the pointer, which must point to a Layout.
    const QChar separator = guessSeparator(text);
    Sheet sheet = parse(text, separator);
    *layout = guessLayout(sheet, separator);
    return sheet;
}

Role roleOfHeader(const QString& name) {
    // The tests are substring tests on the normalized name and run in this order, so the first
    // matching role wins: "Fahrzeugname" is a plate, not a driver, and "Preis pro Liter"
    // (normalized "preisproliter") is a price, not litres.
    const QString h = normalizedHeader(name);
    if (h.isEmpty())
        return Role::None;
    if (containsAny(h, {"kennzeichen", "fahrzeug", "plate", "kfz", "license", "vehicle"}))
        return Role::Plate;
    if (containsAny(h, {"datum", "date", "tag"}))
        return Role::Date;
    if (containsAny(h, {"fahrer", "driver", "name", "karteninhaber"}))
        return Role::Driver;
    if (containsAny(h, {"kmstand", "kilometerstand", "tacho", "odometer", "mileage"}))
        return Role::Odometer;
    if (containsAny(h, {"literpreis", "preisjeliter", "preisproliter", "preisl", "einzelpreis",
                        "price", "preis"}))
        return Role::Price;
    if (containsAny(h, {"liter", "menge", "litre", "volume", "quantity"}))
        return Role::Litres;
    if (containsAny(h, {"betrag", "brutto", "summe", "amount", "gesamt", "total", "umsatz"}))
        return Role::Amount;
    // A bare "Km" counts as the odometer only as the whole name, so "Gefahrene Km" stays without a
    // role.
    if (h == QLatin1String("km"))
        return Role::Odometer;
    return Role::None;
}

Layout guessLayout(const Sheet& sheet, QChar separator) {
    Layout layout;
    layout.separator = separator;
    // Roles are appended in header order, so roles[i] belongs to column i and columnOf returns a
    // column index.
    for (const QString& name : sheet.header) {
        Role role = roleOfHeader(name);
        if (role != Role::None && layout.roles.contains(role))
            role = Role::None; // the first column of a kind counts
        layout.roles.append(role);
    }
    // Both guesses read the values under the roles just set, so they must follow the loop.
    layout.decimalMark = guessDecimalMark(sheet, layout);
    layout.dateFormat = guessDateFormat(sheet, layout);
    return layout;
}

std::optional<double> parseNumber(const QString& text, QChar decimalMark) {
    QString value = text.trimmed();
    // Each unit in the list is chopped at most once, in list order: "45,2 l" loses its "l", "60
    // EUR" its "EUR".
    for (const char* unit : {"EUR", "€", "l", "L", "km"}) {
        if (value.endsWith(QString::fromUtf8(unit)))
            value.chop(QString::fromUtf8(unit).size());
    }
    value = value.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // The mark that is not the decimal mark counts as a thousands separator and is removed with
    // blanks and no-break spaces: under the comma, "1.234,56 €" becomes "1234.56" and reads
    // 1234.56; under the point, "12,5" becomes "125".
    const QChar thousands = decimalMark == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    value.remove(thousands);
    value.remove(QLatin1Char(' '));
    value.remove(QChar(0x00A0));
    value.replace(decimalMark, QLatin1Char('.'));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QDate> parseDate(const QString& text, DateFormat format) {
    // A time after the date ("05.03.2024 14:33") is left aside.
    const QString value =
        text.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
    QDate date;
    switch (format) {
    case DateFormat::German:
        // d and M take one or two digits, so "5.3.2024" and "05.03.2024" both read.
        date = QDate::fromString(value, QStringLiteral("d.M.yyyy"));
        break;
    case DateFormat::Iso:
        date = QDate::fromString(value, QStringLiteral("yyyy-M-d"));
        break;
    case DateFormat::GermanShortYear:
        date = QDate::fromString(value, QStringLiteral("d.M.yy"));
        // Years that come out before 1950 are moved a century on; with Qt reading two-digit years
        // into the 1900s, "05.03.24" ends as 2024 and "05.03.98" stays 1998.
        if (date.isValid() && date.year() < 1950)
            date = date.addYears(100);
        break;
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The German captions used for the mapping choices and in rejection reasons; a value outside the
// enum gives an empty string.
QString roleName(Role role) {
    switch (role) {
    case Role::None:
        return QStringLiteral("(nicht übernehmen)");
    case Role::Plate:
        return QStringLiteral("Kennzeichen");
    case Role::Date:
        return QStringLiteral("Datum");
    case Role::Driver:
        return QStringLiteral("Fahrer");
    case Role::Odometer:
        return QStringLiteral("Km-Stand");
    case Role::Litres:
        return QStringLiteral("Liter");
    case Role::Amount:
        return QStringLiteral("Betrag");
    case Role::Price:
        return QStringLiteral("Literpreis");
    }
    return {};
}

QString dateFormatName(DateFormat format) {
    switch (format) {
    case DateFormat::German:
        return QStringLiteral("TT.MM.JJJJ");
    case DateFormat::Iso:
        return QStringLiteral("JJJJ-MM-TT");
    case DateFormat::GermanShortYear:
        return QStringLiteral("TT.MM.JJ");
    }
    return {};
}

} // namespace qv::statement
