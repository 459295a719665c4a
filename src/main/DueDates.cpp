/*
 * Builds the start-up reminder report and plans automatic settlements. scanAppointments and
 * scanTaxes each walk a data set from its first row and fill one shared DueDateReport: lines for
 * this and next month, two warning flags, and Settlement plans. For each tax row, scanPayment runs
 * once with the tax columns and once with the insurance columns. Each set of columns is a
 * PaymentColumns record holding field names and message builders. planSettlement turns an overdue
 * date and an interval into booking dates and the next due date, which the booking step later
 * writes.
 */
#include "main/DueDates.h"

#include "store/DataSet.h"
#include "store/LocalSql.h"
#include "store/Table.h"

namespace qv {

namespace duedates {

// For example, 5 March 2024 gives 05.03.2024; dueAppointmentsSql uses the same form for its
// literals.
QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString appointmentLine(const QString& plate, const QDate& date, const QString& kind) {
    return plate + QStringLiteral("  muß am ") + dateText(date) + QStringLiteral(" zum/zur ") +
           kind;
}

QString taxLine(const QString& plate, const QDate& date) {
    return QStringLiteral("Die Steuern für ") + plate + QStringLiteral("  wird am ") +
           dateText(date) + QStringLiteral(" fällig. ");
}

QString insuranceLine(const QString& plate, const QDate& date) {
    return QStringLiteral("Die Versicherung für ") + plate + QStringLiteral("  wird am ") +
           dateText(date) + QStringLiteral(" fällig. ");
}

QString taxDateMissingLine(const QString& plate) {
    return QStringLiteral("Die Steuern für ") + plate +
           QStringLiteral("  haben kein gültiges Fälligkeitsdatum. ");
}

QString insuranceDateMissingLine(const QString& plate) {
    return QStringLiteral("Die Versicherung für ") + plate +
           QStringLiteral("  hat kein gültiges Zahlungsdatum. ");
}

QString taxTooFarBackLine(const QString& plate, const QDate& date) {
    return QStringLiteral("Die Steuern für ") + plate +
           QStringLiteral("  wurden nicht automatisch verrechnet: Das Fälligkeitsdatum ") +
           dateText(date) + QStringLiteral(" liegt mehr als zehn Jahre zurück. ");
}

QString insuranceTooFarBackLine(const QString& plate, const QDate& date) {
    return QStringLiteral("Die Versicherung für ") + plate +
           QStringLiteral("  wurde nicht automatisch verrechnet: Das Zahlungsdatum ") +
           dateText(date) + QStringLiteral(" liegt mehr als zehn Jahre zurück. ");
}

QString insuranceNoPaymentModeLine(const QString& plate) {
    return QStringLiteral("Die Versicherung für ") + plate +
           QStringLiteral("  wurde nicht automatisch verrechnet: Es ist kein Zahlungsmodus "
                          "gewählt. ");
}

// The text is trimmed and compared without regard to case, so " quartal " gives 3. The names pass
// through fromUtf8 because some contain ä.
int insuranceIntervalMonths(const QString& paymentMode) {
    const QString mode = paymentMode.trimmed();
    auto is = [&](const char* name) {
        return mode.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Jährlich"))
        return 12;
    if (is("Halbjährlich"))
        return 6;
    if (is("Quartal"))
        return 3;
    if (is("Monatlich"))
        return 1;
    return 0;
}

// An invalid date never falls in any month.
bool isSameMonth(const QDate& date, const QDate& today) {
    return date.isValid() && date.year() == today.year() && date.month() == today.month();
}

// Only year and month are compared, so from 31 January the next month is February even though
// addMonths clamps the day.
bool isNextMonth(const QDate& date, const QDate& today) {
    return isSameMonth(date, today.addMonths(1));
}

} // namespace duedates

QString Settlement::dateField() const {
    return kind == Kind::Tax ? QStringLiteral("Steuerdatum") : QStringLiteral("VDatum");
}

QString Settlement::bookingKind() const {
    return kind == Kind::Tax ? duedates::TaxBookingKind : duedates::InsuranceBookingKind;
}

// Worked example: due 31.01.2024, interval 1, today 15.03.2024. k=0 books 31.01 and k=1 books
// 29.02. k=2 gives 31.03, which is after today, so it becomes nextDueDate.
Settlement planSettlement(Settlement::Kind kind, const QDate& dueDate, int intervalMonths,
                          const QDate& today) {
    Settlement plan;
    plan.kind = kind;
    plan.dueDate = dueDate;
    plan.nextDueDate = dueDate;
    // An invalid date or a non-positive interval leaves bookings empty and nextDueDate equal to
    // dueDate. A future due date also ends the loop at k=0 with no bookings.
    if (!dueDate.isValid() || intervalMonths <= 0)
        return plan;
    // Every date counts from the first one, so that a payment on the 31st does
    // not creep to the 28th after February.
    for (int k = 0;; ++k) {
        const QDate next = dueDate.addMonths(k * intervalMonths);
        if (next > today) {
            plan.nextDueDate = next;
            break;
        }
        plan.bookings.append(next);
    }
    return plan;
}

// Today's warning always comes before the five-day one.
QStringList DueDateReport::warnings() const {
    QStringList texts;
    if (dueToday)
        texts.append(duedates::TodayWarning);
    if (dueInFiveDays)
        texts.append(duedates::FiveDaysWarning);
    return texts;
}

// The range runs from the first day of this month to the last day of next month. For example,
// today 20.01.2024 gives 01.01.2024 to 29.02.2024, because 1 March minus one day is 29 February.
QString dueAppointmentsSql(const QDate& today) {
    const QDate firstDay(today.year(), today.month(), 1);
    const QDate lastDay = firstDay.addMonths(2).addDays(-1);
    return QStringLiteral("SELECT Fahrzeug, Datum, Art FROM Termine WHERE Datum >= %1 AND "
                          "Datum <= %2 ORDER BY Fahrzeug, Nummer")
        .arg(quoteSqlValue(duedates::dateText(firstDay)),
             quoteSqlValue(duedates::dateText(lastDay)));
}

void scanAppointments(DataSet& appointments, const QDate& today, const ReminderOptions& options,
                      DueDateReport& report) {
    // The five-day flag needs an exact match, so an appointment four or six days ahead raises
    // nothing.
    const QDate inFiveDays = today.addDays(5);
    for (appointments.first(); !appointments.eof(); appointments.next()) {
        // Rows without a valid date are skipped entirely, for the lists and the flags alike.
        const QDate date = appointments.asDate(QStringLiteral("Datum"));
        if (!date.isValid())
            continue;
        const QString line =
            duedates::appointmentLine(appointments.asString(QStringLiteral("Fahrzeug")), date,
                                      appointments.asString(QStringLiteral("Art")));
        if (duedates::isSameMonth(date, today))
            report.thisMonth.append(line);
        else if (duedates::isNextMonth(date, today))
            report.nextMonth.append(line);
        if (options.warnToday && date == today)
            report.dueToday = true;
        // Also when the fifth day falls into the next month.
        if (options.warnInFiveDays && date == inFiveDays)
            report.dueInFiveDays = true;
    }
}

namespace {

// Describes one of the two payments of a tax row: the fields of its reminder flag, auto-settle
// flag, date and amount, plus its three message builders.
struct PaymentColumns {
    Settlement::Kind kind;
    const char* reminder;
    const char* automatic;
    const char* date;
    const char* amount;
    QString (*line)(const QString&, const QDate&);
    QString (*missingLine)(const QString&);
    QString (*tooFarBackLine)(const QString&, const QDate&);
};

const PaymentColumns TaxColumns{Settlement::Kind::Tax,
                                "STErinnerung",
                                "STAuto",
                                "Steuerdatum",
                                "STBetrag",
                                duedates::taxLine,
                                duedates::taxDateMissingLine,
                                duedates::taxTooFarBackLine};
const PaymentColumns InsuranceColumns{Settlement::Kind::Insurance,
                                      "VErinnerung",
                                      "VAuto",
                                      "VDatum",
                                      "VBetrag",
                                      duedates::insuranceLine,
                                      duedates::insuranceDateMissingLine,
                                      duedates::insuranceTooFarBackLine};

// Tax is always yearly. The insurance interval comes from VModus and is 0 for an unknown mode.
int intervalMonths(const PaymentColumns& columns, const Table& taxes) {
    if (columns.kind == Settlement::Kind::Tax)
        return 12;
    return duedates::insuranceIntervalMonths(taxes.asString(QStringLiteral("VModus")));
}

void scanPayment(const PaymentColumns& columns, Table& taxes, const QString& plate,
                 const QDate& today, DueDateReport& report) {
    const bool remind = taxes.asBoolean(QString::fromUtf8(columns.reminder));
    const bool settle = taxes.asBoolean(QString::fromUtf8(columns.automatic));
    // With neither flag ticked, the row is ignored even if its date is unreadable.
    if (!remind && !settle)
        return;
    const QDate date = taxes.asDate(QString::fromUtf8(columns.date));
    if (!date.isValid()) {
        report.thisMonth.append(columns.missingLine(plate));
        return;
    }
    // Reminders list only dates in this or next month; an older overdue date is not listed here.
    if (remind) {
        if (duedates::isSameMonth(date, today))
            report.thisMonth.append(columns.line(plate, date));
        else if (duedates::isNextMonth(date, today))
            report.nextMonth.append(columns.line(plate, date));
    }
    // A future date has nothing to settle, while a date equal to today is settled.
    if (!settle || date > today)
        return;
    // Example: today 01.06.2024 gives the limit 01.06.2014. A date of 31.05.2014 is listed, while
    // 01.06.2014 is still settled.
    if (date < today.addYears(-duedates::MaxCatchUpYears)) {
        report.thisMonth.append(columns.tooFarBackLine(plate, date));
        return;
    }
    const int interval = intervalMonths(columns, taxes);
    // Only insurance can reach this, since tax always yields 12.
    if (interval <= 0) {
        report.thisMonth.append(duedates::insuranceNoPaymentModeLine(plate));
        return;
    }
    Settlement plan = planSettlement(columns.kind, date, interval, today);
    if (plan.bookings.isEmpty())
        return;
    // The row id is taken while the table still stands on this row; the booking later finds the
    // row by it.
    plan.taxRowId = taxes.currentRowId();
    plan.plate = plate;
    plan.amount = taxes.asInteger(QString::fromUtf8(columns.amount));
    report.settlements.append(plan);
}

} // namespace

// Tax is checked before insurance, so a row's tax lines precede its insurance lines in each list.
void scanTaxes(Table& taxes, const QDate& today, DueDateReport& report) {
    for (taxes.first(); !taxes.eof(); taxes.next()) {
        const QString plate = taxes.asString(QStringLiteral("Kennzeichen"));
        scanPayment(TaxColumns, taxes, plate, today, report);
        scanPayment(InsuranceColumns, taxes, plate, today, report);
    }
}

} // namespace qv
