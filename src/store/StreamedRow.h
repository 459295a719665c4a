#pragma once

#include <QDate>
#include <QString>
#include <string_view>

struct sqlite3_stmt;

namespace qv {

// The current row of a query read straight from its statement (see
// Query::streamRows): valid only while the visit runs.
class StreamedRow {
public:
    explicit StreamedRow(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    bool isNull(int column) const;
    double real(int column) const; // empty: 0
    qint64 integer(int column) const;
    std::string_view utf8(int column) const; // empty when null
    QString text(int column) const;
    QDate date(int column) const; // stored ISO text; invalid when empty

private:
    sqlite3_stmt* m_stmt;
};

} // namespace qv
