/*
 * Converts field values between what SQLite holds and what the program and the user handle. The
 * as* readers turn any stored variant into a plain value and treat NULL or invalid as 0, false, an
 * invalid date or empty text. natural, asString, displayText and editText build on them per field
 * type. On the way in, toStored and parseText call each other: toStored hands strings for non-text
 * fields to parseText, which parses German-style text and hands numbers back to toStored as
 * doubles, so the pair never loops. Every rejected value throws EngineError through refuse, with
 * the field's name in the message.
 */
#include "store/FieldValue.h"

#include "store/EngineError.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace qv::fieldvalue {

namespace {

// The German locale without thousands separators on output, so 1234.5 formats as "1234,5" rather
// than "1.234,5"; used for plain and editable number text.
QLocale plainGermanLocale() {
    QLocale l(QLocale::German, QLocale::Germany);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Built once on first call and then shared; function-local static initialisation runs only once,
// also across threads.
const QLocale& plainLocale() {
    static const QLocale l = plainGermanLocale();
    return l;
}

// Fifteen significant digits, as a double holds them: a sum of amounts shows
// "2541,8", not the "2541,7999999999997" of its last binary digit.
QString shortestNumber(double value) {
    // Catches both 0.0 and -0.0, so neither reaches the exponent branch and both print "0".
    if (value == 0.0)
        return QStringLiteral("0");
    // Between 1e-4 and 1e15 the value is first cut to 15 significant digits through the C locale
    // and then printed shortest in fixed notation: 2541.7999999999997 becomes 2541.8 and then
    // "2541,8". Outside that range 'g' with 15 digits may use exponent notation.
    if (std::abs(value) < 1e15 && std::abs(value) >= 1e-4)
        return plainLocale().toString(QLocale::c().toString(value, 'g', 15).toDouble(), 'f',
                                      QLocale::FloatingPointShortest);
    return plainLocale().toString(value, 'g', 15);
}

// Never returns; every validation failure in this file ends here.
[[noreturn]] void refuse(const FieldDef& field, const QString& what) {
    throw EngineError(QStringLiteral("Feld „%1“: %2").arg(field.name, what));
}

qint64 checkedWholeNumber(const FieldDef& field, double value) {
    // Rounds first, then checks the range of the type: Short allows -32768..32767, every other
    // type the 32-bit range. For a Short field 32767.4 rounds to 32767 and passes, while 32767.6
    // rounds to 32768 and is refused. NaN and infinity fail the isfinite test.
    const double rounded = std::nearbyint(value);
    const double low = field.type == FieldType::Short ? -32768.0 : -2147483648.0;
    const double high = field.type == FieldType::Short ? 32767.0 : 2147483647.0;
    if (!std::isfinite(rounded) || rounded < low || rounded > high)
        refuse(field, QStringLiteral("%1 liegt außerhalb des erlaubten Bereichs (%2 bis %3).")
                          .arg(shortestNumber(value), shortestNumber(low), shortestNumber(high)));
    return qint64(rounded);
}

// Tries the German locale, then the plain German one, then the C locale; the first that accepts
// the whole text wins, and nullopt means none did.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    double v = germanLocale().toDouble(text, &ok);
    if (ok)
        return v;
    v = plainLocale().toDouble(text, &ok);
    if (ok)
        return v;
    // "7.58": a decimal point typed out of habit.
    v = QLocale::c().toDouble(text, &ok);
    if (ok)
        return v;
    return std::nullopt;
}

} // namespace

const QLocale& germanLocale() {
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

// Three outcomes: an invalid QDate for empty input, a valid date, or nullopt when the text is not
// a date. The text is trimmed first.
std::optional<QDate> parseGermanDate(const QString& text) {
    const QString t = text.trimmed();
    // Only whitespace and separator characters, as an empty input mask leaves them; this counts as
    // an empty date, not a wrong one.
    static const QRegularExpression blankMask(QStringLiteral("^[\\s._/-]*$"));
    if (blankMask.match(t).hasMatch())
        return QDate();
    static const QRegularExpression german(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[./-]\\s*(\\d{1,2})\\s*[./-]\\s*(\\d{4})\\s*$"));
    // Day, month and a four-digit year with . / or - between them, so "5.3.2024" gives 5 March
    // 2024. A match that is no calendar date, such as 31.02.2024, returns nullopt at once without
    // trying ISO.
    if (auto m = german.match(t); m.hasMatch()) {
        QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d;
        return std::nullopt;
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // Fallback for ISO text as the store writes it.
    if (auto m = iso.match(t); m.hasMatch()) {
        QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Always two decimals and no thousands separators: 1234.5 gives "1234,50".
QString formatTwoDecimals(double value) {
    return plainLocale().toString(value, 'f', 2);
}

double asFloat(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return 0.0;
    // Strings go through parseNumber, so both "7,58" and "7.58" read back; text that is no number
    // reads as 0.
    if (stored.typeId() == QMetaType::QString) {
        auto v = parseNumber(stored.toString());
        return v.value_or(0.0);
    }
    return stored.toDouble();
}

qint64 asInteger(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return 0;
    // Integer variants are taken as they are; everything else goes through asFloat and is rounded
    // with nearbyint under the current rounding mode.
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return stored.toLongLong();
    return qint64(std::nearbyint(asFloat(stored)));
}

bool asBoolean(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return false;
    if (stored.typeId() == QMetaType::QString) {
        // Only "1", "true" and "ja" count as true, in any letter case and after trimming; any
        // other text is false.
        const QString s = stored.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("ja");
    }
    return stored.toLongLong() != 0;
}

QDate asDate(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    // The first ten characters are read as ISO, so "2024-03-05" and a longer text starting with it
    // both work; otherwise German notation is tried, and an unreadable text gives an invalid
    // QDate.
    const QString s = stored.toString();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (d.isValid())
        return d;
    return parseGermanDate(s).value_or(QDate());
}

QString asString(const FieldDef& field, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (field.type) {
    case FieldType::Date: {
        const QDate d = asDate(stored);
        // Stored text that is no date is shown as it stands rather than dropped.
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
    }
    case FieldType::Number:
    case FieldType::Money:
        return shortestNumber(asFloat(stored));
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        return QString::number(asInteger(stored));
    case FieldType::Logical:
        return asBoolean(stored) ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // Text and Memo: a double held in a text column is still shown with a decimal comma.
    if (stored.typeId() == QMetaType::Double)
        return shortestNumber(stored.toDouble());
    return stored.toString();
}

QVariant natural(const FieldDef& field, const QVariant& stored) {
    if (stored.isNull() || !stored.isValid())
        return {};
    switch (field.type) {
    case FieldType::Date:
        return asDate(stored);
    case FieldType::Number:
    case FieldType::Money:
        return asFloat(stored);
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        return asInteger(stored);
    case FieldType::Logical:
        return asBoolean(stored);
    case FieldType::Text:
    case FieldType::Memo:
        // Text and Memo come back as QString through asString, so a stored number becomes its
        // display text.
        return asString(field, stored);
    }
    return stored;
}

QString displayText(const FieldDef& field, const QVariant& stored) {
    // Money shows with thousands separators and two decimals, 1234.5 as "1.234,50"; NULL and other
    // types fall through to asString.
    if (field.type == FieldType::Money && !stored.isNull() && stored.isValid())
        return germanLocale().toString(asFloat(stored), 'f', 2);
    return asString(field, stored);
}

QString editText(const FieldDef& field, const QVariant& stored) {
    // Money for editing drops the thousands separators, 1234.5 as "1234,50", so the text parses
    // back unchanged through parseNumber.
    if (field.type == FieldType::Money && !stored.isNull() && stored.isValid())
        return formatTwoDecimals(asFloat(stored));
    return asString(field, stored);
}

QVariant toStored(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    // Strings for any non-text field are parsed as user input; parseText turns blank text into
    // NULL.
    if (value.typeId() == QMetaType::QString && field.type != FieldType::Text &&
        field.type != FieldType::Memo)
        return parseText(field, value.toString());
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // A QDate put into a text field is stored in German notation.
        QString s = value.typeId() == QMetaType::QDate
                        ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                        : value.toString();
        // Empty text stores NULL, so an emptied field and a never-filled one look the same.
        if (s.isEmpty())
            return {};
        // Length is counted in QString units and checked only for Text with a positive size; Memo
        // and size 0 are not limited here.
        if (field.type == FieldType::Text && field.size > 0 && s.size() > field.size)
            refuse(field, QStringLiteral("Der Text ist zu lang: höchstens %1 Zeichen erlaubt, "
                                         "eingegeben sind %2.")
                              .arg(field.size)
                              .arg(s.size()));
        return s;
    }
    case FieldType::Integer:
    case FieldType::Short:
        // Non-string input such as a double or int gets the same rounding and range check as typed
        // text.
        return checkedWholeNumber(field, value.toDouble());
    case FieldType::AutoInc:
        return value.toLongLong();
    case FieldType::Number:
    case FieldType::Money: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            refuse(field, QStringLiteral("„%1“ ist keine gültige Zahl.").arg(value.toString()));
        return d;
    }
    case FieldType::Date: {
        const QDate d = value.toDate();
        if (!d.isValid())
            refuse(field, QStringLiteral("„%1“ ist kein gültiges Datum.").arg(value.toString()));
        // Dates are stored as ISO text, which with four-digit years also sorts in date order.
        return d.toString(Qt::ISODate);
    }
    case FieldType::Logical:
        // Logicals are stored as a 64-bit 0 or 1.
        return qint64(value.toBool() ? 1 : 0);
    }
    return value;
}

QVariant parseText(const FieldDef& field, const QString& text) {
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo:
        // Text and Memo are not trimmed; toStored only checks the length and maps empty text to
        // NULL.
        return toStored(field, QVariant(text));
    default:
        break;
    }
    const QString t = text.trimmed();
    if (field.type == FieldType::Date) {
        // An empty mask yields an invalid date and so NULL; a text that is no real date is
        // refused.
        const auto d = parseGermanDate(t);
        if (!d)
            refuse(field, QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(text));
        if (!d->isValid())
            return {};
        return d->toString(Qt::ISODate);
    }
    // Blank input clears any other field to NULL.
    if (t.isEmpty())
        return {};
    if (field.type == FieldType::Logical) {
        const QString s = t.toLower();
        // Accepts Ja/Nein, 1/0, true/false and wahr/falsch in any letter case.
        if (s == QLatin1String("ja") || s == QLatin1String("1") || s == QLatin1String("true") ||
            s == QLatin1String("wahr"))
            return qint64(1);
        if (s == QLatin1String("nein") || s == QLatin1String("0") || s == QLatin1String("false") ||
            s == QLatin1String("falsch"))
            return qint64(0);
        refuse(field, QStringLiteral("„%1“ ist kein Wahrheitswert (Ja/Nein).").arg(text));
    }
    // Integer, Short, AutoInc, Number and Money remain here; all need a number first, so "abc"
    // fails before any type rule.
    const auto number = parseNumber(t);
    if (!number)
        refuse(field, QStringLiteral("„%1“ ist keine gültige Zahl.").arg(text));
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::Short:
        // A fraction is refused here rather than rounded: "7,5" in an Integer field throws,
        // whereas toStored rounds a double it is given.
        if (*number != std::floor(*number))
            refuse(field, QStringLiteral("„%1“ ist keine ganze Zahl.").arg(text));
        return checkedWholeNumber(field, *number);
    case FieldType::AutoInc:
        // A typed value for the counter is always refused; refuse does not return, so control
        // never falls into default.
        refuse(field, QStringLiteral("Der Zähler wird automatisch vergeben."));
    default:
        // Number and Money go back to toStored as a double, which refuses non-finite values.
        return toStored(field, QVariant(*number));
    }
}

} // namespace qv::fieldvalue
