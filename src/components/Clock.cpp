/*
 * Decides the program's "today": a date fixed by setToday() wins, then a valid QV_TODAY, then the
 * system date.
 */
#include "components/Clock.h"

#include <QtGlobal>

namespace qv {

namespace {

QDate& fixedToday() {
    // The fixed date lives in a function-local static that every caller shares.
    static QDate date;
    return date;
}

QDate todayFromEnvironment() {
    // The variable is read again on every call, so an invalid non-empty value warns each time.
    const QString text = qEnvironmentVariable("QV_TODAY").trimmed();
    if (text.isEmpty())
        return {};
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        qWarning("QV_TODAY=\"%s\" is no date YYYY-MM-DD; using the real date", qPrintable(text));
    return date;
}

} // namespace

QDate Clock::today() {
    if (fixedToday().isValid())
        return fixedToday();
    if (const QDate date = todayFromEnvironment(); date.isValid())
        return date;
    return QDate::currentDate();
}

void Clock::setToday(QDate date) {
    fixedToday() = date;
}

void Clock::reset() {
    fixedToday() = QDate();
}

} // namespace qv
