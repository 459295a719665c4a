/*
 * Writes a record through Table's append, setValue and post sequence, and reads one field of every
 * row by walking a DataSet from first() to eof().
 */
#include "TableRows.h"

#include "store/DataSet.h"
#include "store/Table.h"

namespace qv::test {

void appendRecord(Table& table, const QVariantMap& values) {
    // Each map key is used as a field name, and values are set in the map's key order.
    table.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        table.setValue(it.key(), it.value());
    // Nothing is saved until post(); the setValue calls only fill the appended record.
    table.post();
}

QStringList columnValues(DataSet& rows, const QString& field) {
    QStringList values;
    for (rows.first(); !rows.eof(); rows.next())
        values.append(rows.asString(field));
    return values;
}

QStringList columnValues(const QString& folder, const QString& table, const QString& field) {
    Table t(folder, table);
    t.open();
    return columnValues(t, field);
}

} // namespace qv::test
