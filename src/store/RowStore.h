#pragma once

#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace qv {

// The rows of a query result, packed: each value a type tag and its bytes, in
// blocks that never move. A million refuellings take well under 100 MB, where
// the same rows as QVariants would take several times that.
class RowStore {
public:
    explicit RowStore(int columns = 0) : m_columns(columns) {}

    int columnCount() const { return m_columns; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }

    void appendFromStatement(sqlite3_stmt* stmt); // the statement's current row
    QVariant value(qsizetype row, int column) const;
    // Binds the row's values to parameters 1..n of `stmt` as they are stored,
    // without a detour through QVariant; valid until the store changes.
    void bindRow(qsizetype row, sqlite3_stmt* stmt) const;
    QVector<QVariant> row(qsizetype row) const;
    void clear();
    // The memory the rows take.
    size_t bytesUsed() const { return m_bytes + m_rows.capacity() * sizeof(const char*); }

    // What the values of one column are, for result columns that have no
    // declared type.
    struct ColumnProfile {
        bool anyText = false, anyReal = false, anyInteger = false;
        int maxTextLength = 0;
    };
    ColumnProfile profile(int column) const;

private:
    char* reserve(size_t bytes);

    int m_columns = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockUsed = 0;
    size_t m_blockSize = 0;
    size_t m_bytes = 0;
    std::vector<const char*> m_rows;
};

} // namespace qv
