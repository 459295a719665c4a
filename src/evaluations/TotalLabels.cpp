/*
 * Formats captions: two decimals from the shared field formatter plus " l" or " DM", or whole days
 * plus " Tage".
 */
#include "evaluations/TotalLabels.h"

#include "store/FieldValue.h"

namespace qv::totals {

QString litres(double value) {
    return fieldvalue::formatTwoDecimals(value) + QStringLiteral(" l");
}

QString money(double value) {
    return fieldvalue::formatTwoDecimals(value) + QStringLiteral(" DM");
}

QString days(qint64 value) {
    return QString::number(value) + QStringLiteral(" Tage");
}

} // namespace qv::totals
