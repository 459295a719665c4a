#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class DataSet;
class Table;

// The start-up pass over the appointments and the tax and insurance rows: the
// lines of the two reminder boxes, the two warnings, and the payments that are
// settled automatically.
namespace duedates {

inline const QString TodayWarning = QStringLiteral("Sie haben heute einen oder mehrere Termine. ");
inline const QString FiveDaysWarning =
    QStringLiteral("Sie haben in fünf Tagen einen oder mehrere Termine. ");

// The cash-book kinds of the automatic settlement.
inline const QString TaxBookingKind = QStringLiteral("Kfz Steuer");
inline const QString InsuranceBookingKind = QStringLiteral("Versicherung");

// Beyond this the automatic settlement does not catch up (a mistyped year would
// book hundreds of rows); the row is listed instead.
inline constexpr int MaxCatchUpYears = 10;

QString dateText(const QDate& date); // DD.MM.YYYY
QString appointmentLine(const QString& plate, const QDate& date, const QString& kind);
QString taxLine(const QString& plate, const QDate& date);
QString insuranceLine(const QString& plate, const QDate& date);
QString taxDateMissingLine(const QString& plate);
QString insuranceDateMissingLine(const QString& plate);
QString taxTooFarBackLine(const QString& plate, const QDate& date);
QString insuranceTooFarBackLine(const QString& plate, const QDate& date);
// An overdue insurance to be settled automatically whose payment mode names
// no interval ("Zahlungsmodus" empty or unknown): nothing can be booked.
QString insuranceNoPaymentModeLine(const QString& plate);

// Months between two insurance payments for a payment mode ("Jährlich" 12,
// "Halbjährlich" 6, "Quartal" 3, "Monatlich" 1); 0 for any other text.
int insuranceIntervalMonths(const QString& paymentMode);

bool isSameMonth(const QDate& date, const QDate& today);
bool isNextMonth(const QDate& date, const QDate& today);

} // namespace duedates

struct ReminderOptions {
    bool warnInFiveDays = true; // "Time1"
    bool warnToday = true;      // "Time2"
};

// A payment of a row of `Steuer.db` whose due date has been reached: one
// cash-book row per due date up to today, and the due date moved past today.
struct Settlement {
    enum class Kind { Tax, Insurance };
    Kind kind = Kind::Tax;
    qint64 taxRowId = -1; // the row of Steuer.db
    QString plate;
    qint64 amount = 0;     // `STBetrag` or `VBetrag`
    QDate dueDate;         // the due date as the row holds it now
    QList<QDate> bookings; // the dates of the cash-book rows, the due date first
    QDate nextDueDate;     // the first due date after today

    QString dateField() const; // "Steuerdatum" or "VDatum"
    QString bookingKind() const;
};

// Plans the settlement of a due date reached by `today`, moving on by
// `intervalMonths`; nothing (empty bookings) when the date lies in the future.
Settlement planSettlement(Settlement::Kind kind, const QDate& dueDate, int intervalMonths,
                          const QDate& today);

struct DueDateReport {
    QStringList thisMonth; // the upper box, "Termine diesen Monat"
    QStringList nextMonth; // the lower box, "Termine nächsten Monat"
    bool dueToday = false;
    bool dueInFiveDays = false;
    QList<Settlement> settlements;

    // The warnings to show, in order, each at most once.
    QStringList warnings() const;
};

// The query text (local dialect) of the appointments of today's month and the
// next, of every vehicle, in the order of their plates: all that the reminder
// pass lists, read without walking a long appointments table.
QString dueAppointmentsSql(const QDate& today);

// Lists the appointments of this and next month and raises the two flags.
// Walks `appointments` from its first row: the result of
// dueAppointmentsSql(), or any data set with every appointment.
void scanAppointments(DataSet& appointments, const QDate& today, const ReminderOptions& options,
                      DueDateReport& report);

// Lists the tax and insurance dates of this and next month of every row whose
// reminder is ticked, and plans the settlements of the rows that settle
// automatically. Walks `taxes` from its first row as it stands (the caller
// lifts its link). A ticked row without a readable date is listed as such.
void scanTaxes(Table& taxes, const QDate& today, DueDateReport& report);

} // namespace qv
