#pragma once

#include <QDate>

namespace qv {

// "Today" for the whole program, so that date-dependent behaviour can be
// tested on a chosen day. The real date, unless a test has fixed one with
// setToday() or the environment variable QV_TODAY holds a date YYYY-MM-DD.
class Clock {
public:
    static QDate today();
    // Fixes today() until reset(); an invalid date works as reset().
    static void setToday(QDate date);
    static void reset();
};

} // namespace qv
