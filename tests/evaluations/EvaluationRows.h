#pragma once

// Rows for the evaluation tests: written through table objects, as the
// program writes them.
#include "store/Query.h"
#include "store/Table.h"
#include "support/TableRows.h"

#include <QVariantMap>

namespace qv::test {

// Appends one record; a field left out stays empty.
inline void addRow(const QString& folder, const QString& table, const QVariantMap& values) {
    Table t(folder, table);
    t.open();
    appendRecord(t, values);
}

// A query object over `folder`, opened on `sql`.
inline std::unique_ptr<Query> openQuery(const QString& folder, const QString& sql) {
    auto q = std::make_unique<Query>();
    q->setFolder(folder);
    q->setSql(sql);
    q->open();
    return q;
}

} // namespace qv::test
