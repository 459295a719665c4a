/*
 * Takes refuellings from a parsed statement into the refuelling table in two steps. check reads
 * every row under the layout and finds its vehicle by a normalized plate in the Master table. It
 * also compares each row's odometer with the highest one stored for that vehicle in Tanken, giving
 * a Plan of good rows, with kilometres and consumption worked out, and of rejections, each with a
 * reason and file line. write then appends the plan's good rows in a single appendRecords call.
 * Rows are worked through in date order when all have dates, so odometers rise, while the plan
 * lists them in file order.
 */
#include "evaluations/RefuellingImport.h"

#include "evaluations/FuelEvaluation.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <unordered_map>

namespace qv::refuellingimport {

namespace {

using statement::Role;

constexpr int DriverLength = 60;

// Plates compare without blanks, hyphens and letter case: "hh-qv101" finds
// "HH-QV 101".
QString plateKey(const QString& plate) {
    QString key;
    for (const QChar c : plate.toUpper()) {
        if (c.isLetterOrNumber())
            key += c;
    }
    return key;
}

// Maps each plate's key to the plate as the fleet stores it; when two stored plates share a key,
// the one read later replaces the first.
QHash<QString, QString> fleetPlates(const QString& folder) {
    Query query;
    query.setFolder(folder);
    query.setSql(QStringLiteral("SELECT Kennzeichen FROM Master"));
    query.open();
    query.fetchAll();
    QHash<QString, QString> plates;
    for (int r = 0; r < query.recordCount(); ++r) {
        const QString plate = query.storedValueAt(r, 0).toString();
        plates.insert(plateKey(plate), plate);
    }
    return plates;
}

// The highest odometer of each vehicle's refuellings, read in one pass.
QHash<QString, qint64> lastOdometers(const QString& folder) {
    // Streams the rows rather than fetching them all; rows without an odometer are passed over.
    Query query;
    query.setFolder(folder);
    query.setSql(QStringLiteral("SELECT Kennzeichen, [Km-Stand] FROM Tanken"));
    query.open();
    // Keyed by the stored bytes: a plate fits a short string's own buffer.
    std::unordered_map<std::string, qint64> byStoredPlate;
    query.streamRows([&](const StreamedRow& row) {
        if (row.isNull(1))
            return;
        const qint64 odometer = fieldvalue::asInteger(row.real(1));
        // try_emplace stores a plate's first odometer; after that, only a higher one replaces it.
        const auto [it, added] = byStoredPlate.try_emplace(std::string(row.utf8(0)), odometer);
        if (!added && odometer > it->second)
            it->second = odometer;
    });
    QHash<QString, qint64> last;
    // A second pass joins stored spellings that share a key, such as "HH-QV 101" and "hh qv101",
    // keeping the higher odometer.
    for (const auto& [plate, odometer] : byStoredPlate) {
        const QString key = plateKey(QString::fromStdString(plate));
        last.insert(key, std::max(last.value(key, odometer), odometer));
    }
    return last;
}

double rounded(double value, int decimals) {
    // Rounds half away from zero at the given decimals: rounded(45.678, 2) is round(4567.8) / 100
    // = 45.68.
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

QString cell(const QStringList& row, const statement::Layout& layout, Role role) {
    // A role without a column gives an empty cell, just as a blank one does, so optional values
    // simply stay unset.
    const int column = layout.columnOf(role);
    return column < 0 ? QString() : row.value(column).trimmed();
}

// The row's own values, without looking at the fleet; the reason when one
// cannot be read.
std::optional<Refuelling> readRow(const QStringList& row, int line, const statement::Layout& layout,
                                  QString* reason) {
    // Checks run in this order, and the first failure sets the reason and gives nullopt: plate,
    // date, driver length, the four numbers, then litres above 0 and the odometer range.
    Refuelling r;
    r.line = line;
    r.plate = cell(row, layout, Role::Plate);
    if (r.plate.isEmpty()) {
        *reason = QStringLiteral("kein Kennzeichen");
        return std::nullopt;
    }
    const QString date = cell(row, layout, Role::Date);
    // The date is optional; an empty cell leaves date invalid.
    if (!date.isEmpty()) {
        const auto parsed = statement::parseDate(date, layout.dateFormat);
        if (!parsed) {
            *reason = QStringLiteral("„%1“ ist kein Datum im Format %2")
                          .arg(date, statement::dateFormatName(layout.dateFormat));
            return std::nullopt;
        }
        r.date = *parsed;
    }
    r.driver = cell(row, layout, Role::Driver);
    if (r.driver.size() > DriverLength) {
        *reason = QStringLiteral("der Fahrer ist länger als %1 Zeichen").arg(DriverLength);
        return std::nullopt;
    }
    // An empty cell leaves the target unset and passes; text that does not read as a number sets
    // the reason, naming the role, and fails.
    auto number = [&](Role role, std::optional<double>* out) {
        const QString text = cell(row, layout, role);
        if (text.isEmpty())
            return true;
        *out = statement::parseNumber(text, layout.decimalMark);
        if (!*out) {
            *reason = QStringLiteral("%1 „%2“ ist keine Zahl").arg(statement::roleName(role), text);
            return false;
        }
        return true;
    };
    std::optional<double> litres, odometer;
    // The chain stops at the first failing number, so its reason is the one reported.
    if (!number(Role::Litres, &litres) || !number(Role::Odometer, &odometer) ||
        !number(Role::Amount, &r.amount) || !number(Role::Price, &r.price))
        return std::nullopt;
    // Litres are required: an empty cell or a missing column fails here with the same message as 0
    // or below.
    if (!litres || *litres <= 0.0) {
        *reason = QStringLiteral("die Liter müssen größer als 0 sein");
        return std::nullopt;
    }
    // Litres are rounded to two decimals before price or amount is derived from them.
    r.litres = rounded(*litres, 2);
    if (odometer) {
        // The odometer must lie between 0 and 2147483647 and is then rounded to a whole number:
        // 12345.6 becomes 12346.
        if (*odometer < 0 || *odometer > 2147483647.0) {
            *reason = QStringLiteral("der Km-Stand liegt außerhalb des möglichen Bereichs");
            return std::nullopt;
        }
        r.odometer = qint64(std::llround(*odometer));
    }
    // At most one of price and amount is derived, from the other and the litres: 60 over 40 l
    // gives a price of 1.5 (three decimals), 1.459 by 40 l an amount of 58.36. When both are
    // given, both stay as read.
    if (r.amount && !r.price)
        r.price = rounded(*r.amount / r.litres, 3);
    if (r.price && !r.amount)
        r.amount = rounded(*r.price * r.litres, 2);
    return r;
}

// File order, or date order (stable) when every row has a date.
QList<int> processingOrder(const QList<std::optional<Refuelling>>& rows) {
    // Indices 0 to n−1 in file order; rows that could not be read count as dated, since they are
    // only refused and their place does not matter.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const bool allDated = std::all_of(rows.begin(), rows.end(),
                                      [](const auto& r) { return !r || r->date.isValid(); });
    if (allDated) {
        // stable_sort keeps rows of the same day in file order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QDate da = rows[a] ? rows[a]->date : QDate();
            const QDate db = rows[b] ? rows[b]->date : QDate();
            return da < db;
        });
    }
    return order;
}

} // namespace

QString mappingProblem(const statement::Layout& layout) {
    QStringList missing;
    // Plate and litres are the only required columns; with neither mapped the text is "Keine
    // Spalte für Kennzeichen und Liter zugeordnet."
    for (Role role : {Role::Plate, Role::Litres}) {
        if (layout.columnOf(role) < 0)
            missing << statement::roleName(role);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Keine Spalte für %1 zugeordnet.")
        .arg(missing.join(QStringLiteral(" und ")));
}

Plan check(const statement::Sheet& sheet, const statement::Layout& layout, const QString& folder) {
    schema::addLaterFieldsInFolder(folder);
    const QHash<QString, QString> plates = fleetPlates(folder);
    // last is a working copy: each accepted odometer is written back, so a later row of the same
    // vehicle is compared with it rather than with the stored value.
    QHash<QString, qint64> last = lastOdometers(folder);

    QList<std::optional<Refuelling>> rows;
    QList<QString> reasons;
    for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
        QString reason;
        rows.append(readRow(sheet.rows[i], sheet.lines.value(i), layout, &reason));
        reasons.append(reason);
    }

    Plan plan;
    // Results are kept by file position, so the plan comes out in file order whatever order the
    // rows were processed in.
    QList<std::optional<Refuelling>> accepted(rows.size());
    QList<std::optional<Rejection>> refused(rows.size());
    for (int i : processingOrder(rows)) {
        const int line = sheet.lines.value(i);
        if (!rows[i]) {
            refused[i] = Rejection{line, reasons[i]};
            continue;
        }
        Refuelling r = *rows[i];
        const QString key = plateKey(r.plate);
        const auto fleetPlate = plates.constFind(key);
        if (fleetPlate == plates.constEnd()) {
            refused[i] = Rejection{
                line,
                QStringLiteral("das Kennzeichen „%1“ gibt es im Fuhrpark nicht").arg(r.plate)};
            continue;
        }
        // The plan carries the fleet's spelling of the plate, not the statement's.
        r.plate = *fleetPlate;
        if (r.odometer) {
            const auto known = last.constFind(key);
            // A vehicle with no known odometer gets no kilometres or consumption on its first row,
            // but that row's odometer becomes the known one.
            if (known != last.constEnd()) {
                // An equal odometer passes with 0 km and so no consumption. Example: known 12000
                // and read 12450 with 36 l give 450 km and 8.0 l/100 km.
                if (*r.odometer < *known) {
                    refused[i] = Rejection{
                        line, QStringLiteral("der Km-Stand %1 liegt unter dem letzten bekannten "
                                             "Km-Stand %2")
                                  .arg(fieldvalue::germanLocale().toString(*r.odometer),
                                       fieldvalue::germanLocale().toString(*known))};
                    continue;
                }
                r.km = *r.odometer - *known;
                r.consumption = fuel::consumptionPer100Km(r.litres, *r.km);
            }
            last.insert(key, *r.odometer);
        }
        accepted[i] = r;
    }
    // Every row was either accepted or refused, so each ends in exactly one of the two lists.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (accepted[i])
            plan.good.append(*accepted[i]);
        else if (refused[i])
            plan.rejected.append(*refused[i]);
    }
    return plan;
}

int write(const Plan& plan, const QString& folder) {
    Table fuel(folder, QStringLiteral("Tanken.db"));
    fuel.open();
    auto at = [&](const char* name) {
        return fuel.requireField(QString::fromLatin1(name));
    };
    // Field indices are looked up once by name before any record is built.
    const int plate = at("Kennzeichen"), driver = at("Fahrer"), odometer = at("Km-Stand"),
              km = at("Km"), litres = at("Liter"), consumption = at("Durchschnitt"),
              price = at("Literpreis"), amount = at("Betrag"), date = at("Datum");
    QList<Row> records;
    records.reserve(plan.good.size());
    for (const Refuelling& r : plan.good) {
        // Each record has one slot per table field; absent optional values are left unset, so
        // those fields stay empty.
        Row row(fuel.fieldCount());
        row[plate] = r.plate;
        if (!r.driver.isEmpty())
            row[driver] = r.driver;
        if (r.odometer)
            row[odometer] = *r.odometer;
        if (r.km)
            row[km] = double(*r.km);
        row[litres] = r.litres;
        if (r.consumption)
            row[consumption] = *r.consumption;
        if (r.price)
            row[price] = *r.price;
        if (r.amount)
            row[amount] = *r.amount;
        if (r.date.isValid())
            row[date] = r.date;
        records.append(row);
    }
    // All good rows go to the table in one call; the count returned is the number of records
    // built, one per good row.
    fuel.appendRecords(records);
    return int(records.size());
}

// Singular for exactly one, plural otherwise, including 0.
QString writtenText(int written) {
    return written == 1 ? QStringLiteral("1 Tankvorgang eingelesen")
                        : QStringLiteral("%1 Tankvorgänge eingelesen").arg(written);
}

QString rejectionText(const Rejection& rejection) {
    return QStringLiteral("Zeile %1: %2").arg(rejection.line).arg(rejection.reason);
}

} // namespace qv::refuellingimport
