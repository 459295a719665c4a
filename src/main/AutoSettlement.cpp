/*
 * Books one planned settlement across three table files through one connection. The tax file is
 * opened as the main database, and the cash book and vehicle register are attached under the
 * schemas named by CashSchema and VehicleSchema. The layout of each file is read before any
 * statement is built. Field names are matched case-insensitively and then quoted as the layout
 * spells them. Inside one transaction, bookSettlement first looks up the vehicle number, then
 * conditionally moves the due date, then appends the cash rows, and commits only after all three.
 */
#include "main/AutoSettlement.h"

#include "main/DueDates.h"
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/TableFiles.h"

#include <QDir>

namespace qv {

namespace {

const QString CashSchema = QStringLiteral("kasse");
const QString VehicleSchema = QStringLiteral("fahrzeuge");

// Turns a table file name into its path inside the folder. An empty result from tablefiles::locate
// becomes an EngineError naming the table and the folder in native separators, so no caller ever
// opens an empty path.
QString tablePath(const QString& folder, const QString& name) {
    const QString path = tablefiles::locate(folder, name);
    if (path.isEmpty())
        throw EngineError(QStringLiteral("Die Tabelle „%1“ gibt es im Ordner „%2“ nicht.")
                              .arg(name, QDir::toNativeSeparators(folder)));
    return path;
}

// Returns the layout's own entry, so statements use the stored spelling; for example "kennzeichen"
// finds a field declared "Kennzeichen". Throws EngineError when no field matches, which ends the
// booking before anything is committed.
const FieldDef& fieldOf(const tablefiles::Layout& layout, const QString& name) {
    for (const FieldDef& field : layout.fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    throw EngineError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(name));
}

// Joins the quoted schema and the quoted innerName of the layout with a dot, so a statement
// reaches the table in the right attached file.
QString qualified(const QString& schema, const tablefiles::Layout& layout) {
    return quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(layout.innerName);
}

// The number of the first vehicle in table order that carries `plate`.
std::optional<QVariant> vehicleNumber(Connection& connection, const tablefiles::Layout& vehicles,
                                      const QString& plate) {
    // When several vehicles share the plate, the one with the lowest rowid is taken.
    Statement select = connection.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid LIMIT 1")
            .arg(quoteIdentifier(fieldOf(vehicles, QStringLiteral("Index")).name),
                 qualified(VehicleSchema, vehicles),
                 quoteIdentifier(fieldOf(vehicles, QStringLiteral("Kennzeichen")).name)));
    select.bindText(1, plate);
    // No row means the plate is unknown, and the caller reports NoVehicle.
    if (!select.step())
        return std::nullopt;
    const QVariant number = select.value(0);
    select.reset();
    return number;
}

// Moves the due date on, but only while the row still holds the planned one.
bool moveDueDate(Connection& connection, const tablefiles::Layout& taxes,
                 const Settlement& settlement) {
    // The column is chosen by the kind: Steuerdatum for tax, VDatum for insurance.
    const FieldDef& dateField = fieldOf(taxes, settlement.dateField());
    // The extra condition on the date column makes the move conditional. For example, if the plan
    // moves 15.03.2023 to 15.03.2025 but the row already holds 15.03.2025, the WHERE matches
    // nothing.
    Statement update = connection.prepare(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ? AND %2 = ?")
            .arg(qualified(QStringLiteral("main"), taxes), quoteIdentifier(dateField.name)));
    update.bind(1, fieldvalue::toStored(dateField, settlement.nextDueDate));
    update.bindInt64(2, settlement.taxRowId);
    update.bind(3, fieldvalue::toStored(dateField, settlement.dueDate));
    update.run();
    // Exactly one changed row means this call made the move. Zero means the row is gone or holds
    // another date, and the caller then books nothing.
    return connection.changes() == 1;
}

// Writes one row per date in settlement.bookings, each with the same four common values plus its
// own date. Three booking dates give three rows, each carrying the full amount, which is stored as
// a double converted from the integer amount.
void appendCashRows(Connection& connection, const tablefiles::Layout& cash,
                    const Settlement& settlement, const QVariant& vehicleNumber) {
    const QList<std::pair<QString, QVariant>> common{
        {QStringLiteral("Nummer"), vehicleNumber},
        {QStringLiteral("Fahrzeug"), settlement.plate},
        {QStringLiteral("Art"), settlement.bookingKind()},
        {QStringLiteral("Betrag"), double(settlement.amount)},
    };
    for (const QDate& date : settlement.bookings) {
        QStringList columns;
        QVariantList values;
        for (const auto& [name, value] : common) {
            // Every value passes through toStored for its field, so it is written in the form that
            // field type is stored in the cash table.
            const FieldDef& field = fieldOf(cash, name);
            columns.append(quoteIdentifier(field.name));
            values.append(fieldvalue::toStored(field, value));
        }
        const FieldDef& dateField = fieldOf(cash, QStringLiteral("Datum"));
        columns.append(quoteIdentifier(dateField.name));
        values.append(fieldvalue::toStored(dateField, date));

        // The statement is prepared anew for each date. Its placeholder count follows the value
        // count, so five columns give "?, ?, ?, ?, ?".
        Statement insert = connection.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(qualified(CashSchema, cash), columns.join(QLatin1String(", ")),
                     QStringList(values.size(), QStringLiteral("?")).join(QLatin1String(", "))));
        for (int i = 0; i < values.size(); ++i)
            insert.bind(i + 1, values[i]);
        insert.run();
    }
}

} // namespace

// The order matters. The vehicle lookup runs before any write, and cash rows follow only a
// successful due-date move, so running the same plan twice cannot book twice.
BookingResult bookSettlement(const QString& folder, const Settlement& settlement) {
    Connection connection(tablePath(folder, QStringLiteral("Steuer.db")));
    connection.attach(tablePath(folder, QStringLiteral("Kasse.db")), CashSchema, false);
    // Attached for writing although only read: a read-only file would refuse the
    // transaction that spans all three.
    connection.attach(tablePath(folder, QStringLiteral("Master.db")), VehicleSchema, false);
    const tablefiles::Layout taxes = tablefiles::readLayout(connection);
    const tablefiles::Layout cash = tablefiles::readLayout(connection, CashSchema);
    const tablefiles::Layout vehicles = tablefiles::readLayout(connection, VehicleSchema);

    Transaction transaction(connection);
    const std::optional<QVariant> number = vehicleNumber(connection, vehicles, settlement.plate);
    if (!number)
        return BookingResult::NoVehicle;
    if (!moveDueDate(connection, taxes, settlement))
        return BookingResult::AlreadySettled;
    appendCashRows(connection, cash, settlement, *number);
    // This is the only commit; both early returns leave without it.
    transaction.commit();
    return BookingResult::Booked;
}

} // namespace qv
