#pragma once

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class Statement;

// One SQLite connection with the engine's settings: rollback journal (a
// table at rest is exactly one file), full sync, German text functions.
class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly, Create, Memory };

    // Opens `path` (ignored for Memory). Throws EngineError.
    explicit Connection(const QString& path, Mode mode = Mode::ReadWrite);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    void exec(const QString& sql);
    Statement prepare(const QString& sql);
    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    // ATTACH `file` AS `schema`, read-only when asked.
    void attach(const QString& file, const QString& schema, bool readOnly);
    void detach(const QString& schema);

    QString lastError() const;
    [[noreturn]] void fail(const QString& context) const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A prepared statement; reset after each use so no lock is held between
// operations of the engine.
class Statement {
public:
    Statement() = default;
    Statement(Connection* connection, sqlite3_stmt* stmt)
        : m_connection(connection), m_stmt(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* handle() const { return m_stmt; }

    void bind(int index, const QVariant& value); // 1-based
    void bindInt64(int index, qint64 value);
    void bindText(int index, const QString& value);
    void bindNull(int index);
    bool step(); // true: a row is ready; false: done. Throws EngineError.
    void run();  // steps to the end
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    bool isNull(int column) const;

private:
    Connection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit().
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// Quotes an SQL identifier for SQLite: "name" with " doubled.
QString quoteIdentifier(const QString& name);

} // namespace qv
