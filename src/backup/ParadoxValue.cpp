/*
 * Turns values read from old tables into the stored values of our fields. toFieldValue passes
 * nulls through, lets natural() convert the value by the target field's type, then hands the
 * result to fieldvalue::toStored. natural() relies on the conversion helpers below: asText,
 * asNumber, asLogical, asDate and asWholeNumber. Each of them reads dates, numbers and yes/no
 * words in German form first. A value that does not fit yields false, with a German reason the
 * caller can show.
 */
#include "backup/ParadoxValue.h"

#include "store/EngineError.h"
#include "store/FieldValue.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace qv::paradox {

namespace {

// A date-time whose time is exactly 00:00:00.000 is taken as a bare date, both for display and for
// Date fields.
bool isMidnight(const QTime& time) {
    return time == QTime(0, 0);
}

// Seconds are shown only when there are any: 14:30:00 gives "14:30", 14:30:05 gives "14:30:05";
// milliseconds never appear.
QString timeText(const QTime& time) {
    return time.toString(time.second() == 0 && time.msec() == 0 ? QStringLiteral("HH:mm")
                                                                : QStringLiteral("HH:mm:ss"));
}

QString asText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        const QString date = stamp.date().toString(QStringLiteral("dd.MM.yyyy"));
        return isMidnight(stamp.time()) ? date : date + QLatin1Char(' ') + timeText(stamp.time());
    }
    case QMetaType::Double: {
        QLocale locale = fieldvalue::germanLocale();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Up to 15 significant digits, so the double is not visibly rounded in the text.
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        return value.toString();
    }
}

// Only whole numbers, doubles and strings count as numbers; a bool or a date gives nullopt. A
// string is tried in German form, then in the C locale's form, and an infinite or NaN result is
// refused.
std::optional<double> asNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        double number = fieldvalue::germanLocale().toDouble(text, &ok);
        if (!ok)
            number = text.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Accepts a bool, the whole numbers 0 and 1, and the listed words in any letter case after
// trimming. Any other number, such as 2, gives nullopt.
std::optional<bool> asLogical(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::LongLong &&
        (value.toLongLong() == 0 || value.toLongLong() == 1))
        return value.toLongLong() == 1;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        static const QStringList yes = {QStringLiteral("ja"),   QStringLiteral("j"),
                                        QStringLiteral("true"), QStringLiteral("wahr"),
                                        QStringLiteral("t"),    QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("nein"),  QStringLiteral("n"),
                                       QStringLiteral("false"), QStringLiteral("falsch"),
                                       QStringLiteral("f"),     QStringLiteral("0")};
        if (yes.contains(text))
            return true;
        if (no.contains(text))
            return false;
    }
    return std::nullopt;
}

// `reason` must not be null; it is written whenever nullopt is returned. A date-time with a time
// other than midnight is refused rather than silently losing its time, and a string is tried as a
// German date before ISO form.
std::optional<QDate> asDate(const QVariant& value, QString* reason) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        if (isMidnight(stamp.time()))
            return stamp.date();
        *reason = QStringLiteral("die Uhrzeit %1 ginge verloren").arg(timeText(stamp.time()));
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (const auto german = fieldvalue::parseGermanDate(text); german && german->isValid())
            return *german;
        const QDate iso = QDate::fromString(text, Qt::ISODate);
        if (iso.isValid())
            return iso;
        *reason = QStringLiteral("„%1“ ist kein Datum").arg(text);
        return std::nullopt;
    }
    default:
        *reason = QStringLiteral("ein Wert dieser Art ist kein Datum");
        return std::nullopt;
    }
}

// The value must be integral: 2.5 is refused. The range is that of qint16 for Short and that of
// qint32 for every other type, AutoInc included. So 40000 fails for a Short field but passes for
// an Integer.
std::optional<qint64> asWholeNumber(const FieldDef& field, const QVariant& value, QString* reason) {
    const std::optional<double> number = asNumber(value);
    if (!number || *number != std::floor(*number)) {
        *reason = QStringLiteral("„%1“ ist keine ganze Zahl").arg(asText(value));
        return std::nullopt;
    }
    const double low = field.type == FieldType::Short ? std::numeric_limits<qint16>::min()
                                                      : std::numeric_limits<qint32>::min();
    const double high = field.type == FieldType::Short ? std::numeric_limits<qint16>::max()
                                                       : std::numeric_limits<qint32>::max();
    if (*number < low || *number > high) {
        *reason = QStringLiteral("%1 ist zu groß für das Feld").arg(asText(value));
        return std::nullopt;
    }
    // The range check above bounds the value, so the conversion to qint64 is exact.
    return qint64(*number);
}

// Picks the conversion by the target field's type. Only Text fields with a positive size are
// checked for length; Memo fields take text of any length.
std::optional<QVariant> natural(const FieldDef& field, const QVariant& value, QString* reason) {
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const QString text = asText(value);
        if (field.type == FieldType::Text && field.size > 0 && text.size() > field.size) {
            *reason = QStringLiteral("Text zu lang (%1 Zeichen, höchstens %2)")
                          .arg(text.size())
                          .arg(field.size);
            return std::nullopt;
        }
        return QVariant(text);
    }
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        if (const auto number = asWholeNumber(field, value, reason))
            return QVariant(*number);
        return std::nullopt;
    case FieldType::Number:
    case FieldType::Money:
        if (const auto number = asNumber(value))
            return QVariant(*number);
        *reason = QStringLiteral("„%1“ ist keine Zahl").arg(asText(value));
        return std::nullopt;
    case FieldType::Date:
        if (const auto date = asDate(value, reason))
            return QVariant(*date);
        return std::nullopt;
    case FieldType::Logical:
        if (const auto logical = asLogical(value))
            return QVariant(*logical);
        *reason = QStringLiteral("„%1“ ist kein Ja/Nein-Wert").arg(asText(value));
        return std::nullopt;
    }
    // Reached only for a field type the switch does not list; it yields false, and reason is left
    // as it was.
    return std::nullopt;
}

} // namespace

// An invalid or null input is stored as null and always succeeds. Otherwise `stored` is written
// only on success. An EngineError thrown by toStored becomes the reason instead of propagating.
bool toFieldValue(const FieldDef& field, const QVariant& value, QVariant* stored, QString* reason) {
    if (!value.isValid() || value.isNull()) {
        *stored = QVariant();
        return true;
    }
    const std::optional<QVariant> converted = natural(field, value, reason);
    if (!converted)
        return false;
    try {
        *stored = fieldvalue::toStored(field, *converted);
    } catch (const EngineError& e) {
        *reason = e.message();
        return false;
    }
    return true;
}

} // namespace qv::paradox
