#pragma once

#include <QString>

namespace qv {

class DataSet;
class Table;

// Batch copies from a query or table into a table, each in one transaction.
class BatchMove {
public:
    // Copy mode: the target table is replaced by a new one with exactly the
    // source's fields and types (no index, no required fields) holding all rows
    // of the source in source order. A target open in a table object is
    // refused. Throws EngineError; on any failure the old target stays as it was.
    static void copy(DataSet& source, const QString& folder, const QString& targetTable);

    // Append mode: every row of the source, from its first, is appended to the
    // open target table, fields matched by position. Counters of the target
    // keep given values and are numbered where none is given.
    static void append(DataSet& source, Table& target);
};

} // namespace qv
