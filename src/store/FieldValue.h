#pragma once

#include "store/FieldDef.h"

#include <QDate>
#include <QLocale>
#include <QVariant>
#include <optional>

namespace qv {

// Conversions between a field's stored value (as SQLite holds it: dates as
// ISO text, logicals as 0/1) and what the program and the user see.
namespace fieldvalue {

const QLocale& germanLocale();

// Reading; an empty field reads as 0, false, an invalid date or empty text.
QString asString(const FieldDef& field, const QVariant& stored);
double asFloat(const QVariant& stored);
// Whole number: a stored fraction is brought to the nearest integer, halves to
// the even neighbour.
qint64 asInteger(const QVariant& stored);
bool asBoolean(const QVariant& stored);
QDate asDate(const QVariant& stored);

// The value as the program works with it: QString, qint64, double, QDate, bool.
QVariant natural(const FieldDef& field, const QVariant& stored);

// The text a grid or a report shows: dates DD.MM.YYYY, decimal comma, money
// with two decimals and thousands separators, logicals "Ja"/"Nein".
QString displayText(const FieldDef& field, const QVariant& stored);
// The text an editor starts with (like displayText, but money without
// thousands separators and dates always with their dots).
QString editText(const FieldDef& field, const QVariant& stored);

// Writing: checks and converts a value for the field; throws EngineError with
// a message naming the field. Empty texts and invalid variants store NULL.
QVariant toStored(const FieldDef& field, const QVariant& value);
// Parses what a user typed (German formats); throws EngineError.
QVariant parseText(const FieldDef& field, const QString& text);

// "DD.MM.YYYY" or the empty mask "  .  .    " -> date; nullopt when the text
// is not a real date. An empty text gives an invalid QDate.
std::optional<QDate> parseGermanDate(const QString& text);

// Formats with the number format "0.00" and the German decimal comma.
QString formatTwoDecimals(double value);

} // namespace fieldvalue
} // namespace qv
