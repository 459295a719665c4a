#pragma once

#include "store/FieldDef.h"

#include <QString>
#include <QVariant>

namespace qv::paradox {

// Turns a value read from an old table (text, whole number, double, bool,
// QDate, QTime, QDateTime or null) into the stored value of one of our
// fields: dates, money and logicals converted, texts checked against the
// field's size. False with a German reason when the value does not fit.
bool toFieldValue(const FieldDef& field, const QVariant& value, QVariant* stored, QString* reason);

} // namespace qv::paradox
