#pragma once

#include <QString>
#include <QStringList>

namespace qv {
class DataSet;
}

namespace qv::test {

// The text of `field` in every row of `rows`, in the data set's order; the
// data set is left behind its last row.
QStringList columnValues(DataSet& rows, const QString& field);
// The same for the table file `table` of `folder`, read on its own.
QStringList columnValues(const QString& folder, const QString& table, const QString& field);

} // namespace qv::test
