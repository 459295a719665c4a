/*
 * Computes the chart figures by streaming rows from the data folder's tables through per-row
 * callbacks, with each query built from a Scope by selectText. consumption reuses the fuel
 * evaluation's per-refuelling formula. costsPerMonth and kmPerMonth bucket dated rows by the first
 * day of their month and fill gapless month lists. fleet sums per vehicle in ByPlate, a flat
 * open-addressing table keyed by the plate's UTF-8 bytes, with the refuellings summed on a second
 * thread that is always joined before fleet returns or rethrows.
 */
#include "evaluations/ChartData.h"

#include "evaluations/FuelEvaluation.h"
#include "store/GermanText.h"
#include "store/LocalSql.h"
#include "store/Query.h"
#include "store/Schema.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace qv::charts {

namespace {

QString germanDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// "SELECT columns FROM table" with the vehicle and period conditions.
QString selectText(const QString& columns, const QString& table, const QString& plateField,
                   const Scope& scope) {
    // Conditions are joined with AND, and the WHERE is added only when at least one exists. A
    // plate with no period gives "SELECT … FROM Tanken WHERE Kennzeichen = …".
    QStringList conditions;
    if (!scope.plate.isEmpty())
        conditions << QStringLiteral("%1 = %2").arg(plateField, quoteSqlValue(scope.plate));
    // Both bounds are inclusive. A scope with only one valid date gets no period condition at all.
    if (scope.hasPeriod())
        conditions << QStringLiteral("Datum >= %1 AND Datum <= %2")
                          .arg(quoteSqlValue(germanDate(scope.from)),
                               quoteSqlValue(germanDate(scope.to)));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, table);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

void stream(const QString& folder, const QString& sql,
            const std::function<void(const StreamedRow&)>& visit) {
    Query query;
    query.setFolder(folder);
    query.setSql(sql);
    // Nothing here catches, so a failure in open or streamRows reaches the caller; fleet relies on
    // that to join its thread.
    query.open();
    query.streamRows(visit);
}

// Kilometres as the evaluation's pass counts them: the nearest whole number
// (as the stored value's conversion rounds, without a QVariant a row).
qint64 wholeKm(const StreamedRow& row, int column) {
    // A null Km counts as 0, which consumptionPer100Km treats as no kilometres. A value of 412.6
    // becomes 413.
    return row.isNull(column) ? 0 : qint64(std::nearbyint(row.real(column)));
}

QDate monthOf(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

QList<QDate> monthsBetween(QDate first, const QDate& last) {
    QList<QDate> months;
    // An invalid start ends the loop at once. January to March gives 1 Jan, 1 Feb and 1 Mar; a
    // last month before the first gives no months.
    for (; first.isValid() && first <= last; first = first.addMonths(1))
        months.append(first);
    return months;
}

// The months of the period, or from the first to the last dated row.
QList<QDate> monthsOf(const Scope& scope, const QList<QDate>& dates) {
    // With a period, every month appears even without rows. Without one, the range spans only the
    // months from the earliest to the latest dated row.
    if (scope.hasPeriod())
        return monthsBetween(monthOf(scope.from), monthOf(scope.to));
    if (dates.isEmpty())
        return {};
    const auto [first, last] = std::minmax_element(dates.begin(), dates.end());
    return monthsBetween(monthOf(*first), monthOf(*last));
}

// Sums by the plate's stored bytes, in one flat table: each vehicle gets
// an integer key on first sight, and a million lookups touch two cache
// lines each, the slot and the vehicle's entry (a node-based map spent a
// third of the fleet chart's time chasing pointers).
template <typename T> class ByPlate {
public:
    // Grows before probing whenever one more entry would fill more than half the slots. The table
    // is therefore at most half full, and the endless probe loop always meets a free slot.
    T& operator[](std::string_view plate) {
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const std::uint64_t hash = hashOf(plate);
        const auto tag = std::uint32_t(hash >> 32);
        // Linear probing starts from the hash's low bits. The mask wraps the index because the
        // slot count is always a power of two.
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == Empty) {
                m_slots[i] = std::uint64_t(tag) << 32 | m_entries.size();
                m_entries.push_back({std::string(plate), T{}});
                return m_entries.back().value;
            }
            // The 32-bit tag rules out most non-matching slots before the entry's plate bytes are
            // compared.
            if (std::uint32_t(slot >> 32) == tag) {
                Entry& entry = m_entries[std::uint32_t(slot)];
                if (entry.plate == plate)
                    return entry.value;
            }
        }
    }

    const T* find(std::string_view plate) const {
        if (m_slots.empty())
            return nullptr;
        const std::uint64_t hash = hashOf(plate);
        const auto tag = std::uint32_t(hash >> 32);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            // An empty slot ends the probe chain, because entries are never removed; the plate
            // cannot be stored further on.
            if (slot == Empty)
                return nullptr;
            if (std::uint32_t(slot >> 32) == tag) {
                const Entry& entry = m_entries[std::uint32_t(slot)];
                if (entry.plate == plate)
                    return &entry.value;
            }
        }
    }

    // Keys run from 0 to size()-1 in order of first insertion, which is the order fleet iterates
    // in.
    std::size_t size() const { return m_entries.size(); }
    const std::string& plate(std::size_t key) const { return m_entries[key].plate; }
    T& value(std::size_t key) { return m_entries[key].value; }
    const T& value(std::size_t key) const { return m_entries[key].value; }

private:
    // A slot holds the hash's upper half and the entry's key; all ones is
    // free (no table holds four thousand million vehicles).
    static constexpr std::uint64_t Empty = ~std::uint64_t(0);
    struct Entry {
        std::string plate;
        T value;
    };

    static std::uint64_t hashOf(std::string_view bytes) {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a, then mixed
        for (const char c : bytes)
            hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
        return hash ^ (hash >> 29);
    }

    void grow() {
        // The first growth makes 1024 slots and each later one doubles the count. Every entry is
        // reinserted because its slot depends on the mask.
        const std::size_t count = std::max<std::size_t>(1024, m_slots.size() * 2);
        std::vector<std::uint64_t> table(count, Empty);
        m_mask = count - 1;
        for (std::size_t key = 0; key < m_entries.size(); ++key) {
            const std::uint64_t hash = hashOf(m_entries[key].plate);
            std::size_t i = hash & m_mask;
            while (table[i] != Empty)
                i = (i + 1) & m_mask;
            table[i] = (hash >> 32) << 32 | key;
        }
        m_slots = std::move(table);
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    std::vector<Entry> m_entries; // by key
};

} // namespace

// An index outside amounts yields an empty list from value(), so the total is 0.
double MonthlyCosts::total(int kind) const {
    double sum = 0.0;
    for (double amount : amounts.value(kind))
        sum += amount;
    return sum;
}

Consumption consumption(const QString& folder, const Scope& scope) {
    Consumption result;
    stream(folder,
           selectText(QStringLiteral("Kennzeichen, [Km-Stand], Km, Liter, Datum"),
                      QStringLiteral("Tanken"), QStringLiteral("Kennzeichen"), scope),
           [&](const StreamedRow& row) {
               // Columns go by their position in the select: 0 plate, 1 odometer, 2 Km, 3 Liter, 4
               // Datum. A refuelling without kilometres returns before any point is added.
               const auto value = fuel::consumptionPer100Km(row.real(3), wholeKm(row, 2));
               if (!value)
                   return;
               result.points.append({row.text(0), row.date(4), row.integer(1), *value});
           });
    // A single undated refuelling switches the whole chart to odometer order, since undated points
    // cannot be placed by date.
    result.overOdometer = std::any_of(result.points.begin(), result.points.end(),
                                      [](const ConsumptionPoint& p) { return !p.date.isValid(); });
    // stable_sort keeps points with equal dates or odometer readings in the order their rows
    // arrived.
    std::stable_sort(result.points.begin(), result.points.end(),
                     [&](const ConsumptionPoint& a, const ConsumptionPoint& b) {
                         if (result.overOdometer)
                             return a.odometer < b.odometer;
                         return a.date < b.date;
                     });
    double sum = 0.0;
    for (const ConsumptionPoint& p : std::as_const(result.points))
        sum += p.consumption;
    // Points of 6.5 and 7.5 give a mean of 7.0; no points give 0 instead of a division by zero.
    result.mean = result.points.isEmpty() ? 0.0 : sum / double(result.points.size());
    return result;
}

MonthlyCosts costsPerMonth(const QString& folder, const Scope& scope) {
    // kind -> month -> amount
    QHash<QString, QHash<QDate, double>> byKind;
    QList<QDate> dates;
    auto add = [&](const QString& kind, const QDate& date, double amount) {
        // Undated rows add to no month and do not widen the month range.
        if (!date.isValid())
            return;
        byKind[kind][monthOf(date)] += amount;
        dates.append(date);
    };
    stream(folder,
           selectText(QStringLiteral("Betrag, Datum"), QStringLiteral("Tanken"),
                      QStringLiteral("Kennzeichen"), scope),
           [&](const StreamedRow& row) { add(FuelKind, row.date(1), row.real(0)); });
    stream(folder,
           selectText(QStringLiteral("Kosten, Datum"), QStringLiteral("Reparatur"),
                      QStringLiteral("Kennzeichen"), scope),
           [&](const StreamedRow& row) { add(RepairKind, row.date(1), row.real(0)); });
    QStringList cashKinds;
    stream(folder,
           selectText(QStringLiteral("Art, Betrag, Datum"), QStringLiteral("Kasse"),
                      QStringLiteral("Fahrzeug"), scope),
           [&](const StreamedRow& row) {
               // Kinds are trimmed, and a blank kind is booked as "Sonstiges", so " Maut " and
               // "Maut" share one series.
               QString kind = row.text(0).trimmed();
               if (kind.isEmpty())
                   kind = QStringLiteral("Sonstiges");
               // Only kinds not yet in byKind are recorded for ordering. A cash kind named like a
               // fuel or repair series already filled is added into that series.
               if (!byKind.contains(kind) && !cashKinds.contains(kind))
                   cashKinds.append(kind);
               add(kind, row.date(2), row.real(1));
           });
    // Cash kinds follow in German collation order, after the fixed fuel and repair series.
    std::sort(cashKinds.begin(), cashKinds.end(),
              [](const QString& a, const QString& b) { return germanCompare(a, b) < 0; });

    MonthlyCosts result;
    result.months = monthsOf(scope, dates);
    // Series without any dated row are left out. Each kept series has one amount per month, with 0
    // where nothing was booked.
    for (const QString& kind : QStringList{FuelKind, RepairKind} + cashKinds) {
        if (!byKind.contains(kind))
            continue;
        QList<double> amounts;
        for (const QDate& month : std::as_const(result.months))
            amounts.append(byKind[kind].value(month));
        result.kinds.append(kind);
        result.amounts.append(amounts);
    }
    return result;
}

MonthlyKm kmPerMonth(const QString& folder, const Scope& scope) {
    QHash<QDate, double> byMonth;
    QList<QDate> dates;
    stream(folder,
           selectText(QStringLiteral("Km, Datum"), QStringLiteral("Tanken"),
                      QStringLiteral("Kennzeichen"), scope),
           [&](const StreamedRow& row) {
               const QDate date = row.date(1);
               if (!date.isValid())
                   return;
               // Km is summed as stored, without the whole-kilometre rounding the consumption pass
               // uses.
               byMonth[monthOf(date)] += row.real(0);
               dates.append(date);
           });
    MonthlyKm result;
    result.months = monthsOf(scope, dates);
    for (const QDate& month : std::as_const(result.months))
        result.km.append(byMonth.value(month));
    return result;
}

QList<VehicleFigures> fleet(const QString& folder, const Scope& scope) {
    struct Sums {
        double consumption = 0.0;
        qint64 points = 0;
        double km = 0.0;
        double costs = 0.0;
    };
    // The refuellings on a thread of their own while this one adds up the
    // repairs and the cash book: the two halves take about as long.
    auto fuelSums = std::async(std::launch::async, [&folder, &scope] {
        // The thread captures folder and scope by reference. Both outlive it because every way out
        // of fleet first waits for the future, via get or wait.
        ByPlate<Sums> sums;
        const QString period = scope.hasPeriod() ? QStringLiteral(", Datum") : QString();
        stream(folder,
               selectText(QStringLiteral("Kennzeichen, Km, Liter, Betrag") + period,
                          QStringLiteral("Tanken"), QStringLiteral("Kennzeichen"), scope),
               [&](const StreamedRow& row) {
                   // The plate's UTF-8 bytes are the key, so no QString is built per row. A
                   // refuelling that yields no consumption still adds its kilometres and costs.
                   Sums& s = sums[row.utf8(0)];
                   const qint64 km = wholeKm(row, 1);
                   if (const auto value = fuel::consumptionPer100Km(row.real(2), km)) {
                       s.consumption += *value;
                       ++s.points;
                   }
                   s.km += double(km);
                   s.costs += row.real(3);
               });
        return sums;
    });
    ByPlate<double> otherCosts;
    try {
        stream(folder,
               selectText(QStringLiteral("Kennzeichen, Kosten"), QStringLiteral("Reparatur"),
                          QStringLiteral("Kennzeichen"), scope),
               [&](const StreamedRow& row) { otherCosts[row.utf8(0)] += row.real(1); });
        stream(folder,
               selectText(QStringLiteral("Fahrzeug, Betrag"), QStringLiteral("Kasse"),
                          QStringLiteral("Fahrzeug"), scope),
               [&](const StreamedRow& row) { otherCosts[row.utf8(0)] += row.real(1); });
    } catch (...) {
        // If the repair or cash-book pass throws, the fuel thread is waited for before rethrowing,
        // so it never runs on with references into this frame.
        fuelSums.wait();
        throw;
    }
    ByPlate<Sums> sums = fuelSums.get();
    for (std::size_t key = 0; key < otherCosts.size(); ++key) {
        const std::string& plate = otherCosts.plate(key);
        // Repair and cash-book costs are added only to plates with refuellings; the others would
        // have no kilometres anyway.
        if (sums.find(plate))
            sums[plate].costs += otherCosts.value(key);
    }
    QList<VehicleFigures> result;
    result.reserve(qsizetype(sums.size()));
    for (std::size_t key = 0; key < sums.size(); ++key) {
        const Sums& s = sums.value(key);
        // Vehicles with no kilometres or no consumption point are dropped, so neither division
        // below is by zero.
        if (s.km <= 0.0 || s.points == 0)
            continue;
        // For example, 1500 km and costs of 450.00 give 30.00 per 100 km.
        result.append({QString::fromStdString(sums.plate(key)), s.consumption / double(s.points),
                       s.costs * 100.0 / s.km, s.km, s.costs});
    }
    // Highest mean first; equal means fall back to ascending plate order.
    std::sort(result.begin(), result.end(), [](const VehicleFigures& a, const VehicleFigures& b) {
        if (a.meanConsumption != b.meanConsumption)
            return a.meanConsumption > b.meanConsumption;
        return a.plate < b.plate;
    });
    return result;
}

} // namespace qv::charts
