#pragma once

// Rows of the program's tables for tests: written and read through table
// objects, as the program does.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv {
class DataSet;
class Table;
} // namespace qv

namespace qv::test {

// Appends one record and saves it; a field left out stays empty.
void appendRecord(Table& table, const QVariantMap& values);

// The text of `field` in every row of `rows`, in the data set's order; the
// data set is left behind its last row.
QStringList columnValues(DataSet& rows, const QString& field);
// The same for the table file `table` of `folder`, read on its own.
QStringList columnValues(const QString& folder, const QString& table, const QString& field);

} // namespace qv::test
