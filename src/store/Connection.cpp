/*
 * Wraps SQLite connections and prepared statements and turns their failures into EngineError. A
 * Connection opens a file, or memory, with extended result codes, a 5-second busy timeout and
 * German text functions, and for writable files with a delete journal and full sync. A Statement
 * owns one sqlite3_stmt, is move-only and finalizes it when destroyed; bind maps QVariant types to
 * SQLite values, and run steps to the end and resets. A Transaction begins at once with a write
 * lock and rolls back in its destructor unless commit() succeeded. errorText and
 * isWordedForTheUser decide when SQLite's English message is passed through germanSqliteMessage.
 */
#include "store/Connection.h"

#include "store/EngineError.h"
#include "store/GermanText.h"
#include "store/LocalSql.h"

#include <QDate>
#include <QUrl>
#include <sqlite3.h>

namespace qv {

namespace {

// Declared ahead because errorText uses it before its definition.
bool isWordedForTheUser(int extendedCode);

// SQLite's own wording is English; the engine's messages reach the user.
QString errorText(sqlite3* db) {
    // A null handle occurs when sqlite3_open_v2 could not even allocate one.
    if (!db)
        return QStringLiteral("Unbekannter Fehler");
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ (266) & 0xff gives
    // 10, SQLITE_IOERR.
    const int code = sqlite3_extended_errcode(db) & 0xff;
    // Besides the listed codes, generic errors and open failures are translated here; step()
    // translates only the listed codes, so a constraint failure keeps SQLite's English there.
    return isWordedForTheUser(code) || code == SQLITE_ERROR || code == SQLITE_CANTOPEN
               ? germanSqliteMessage(message)
               : message;
}

// Errors of a running statement that say what is wrong with the file, the
// disk or the statement's size; others (constraints, a read-only file) keep
// SQLite's words for the callers that tell them apart.
bool isWordedForTheUser(int extendedCode) {
    // Masked again so that both primary and extended codes can be passed in.
    switch (extendedCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
    case SQLITE_TOOBIG:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

} // namespace

Connection::Connection(const QString& path, Mode mode) : m_path(path) {
    // NOMUTEX leaves SQLite without its own locking, so each connection must be used by one thread
    // at a time. SQLITE_OPEN_URI lets attach() pass a "file:...?mode=ro" name.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    QByteArray name;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        name = path.toUtf8();
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        name = path.toUtf8();
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        name = path.toUtf8();
        break;
    case Mode::Memory:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
        name = ":memory:";
        break;
    }
    // A failed open usually still returns a handle, which must be closed; its message is read
    // before that.
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message = errorText(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw EngineError(
            QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited on for up to 5000 ms before SQLITE_BUSY is
    // reported.
    sqlite3_busy_timeout(m_db, 5000);
    registerGermanTextFunctions(m_db);
    // A read-only or in-memory connection writes no journal, so these settings are left out for
    // it.
    if (mode != Mode::Memory && mode != Mode::ReadOnly) {
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
}

Connection::~Connection() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Connection::exec(const QString& sql) {
    char* message = nullptr;
    // SQLite's own message is preferred and freed with sqlite3_free; without one, the connection's
    // last error is used.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : errorText(m_db);
        sqlite3_free(message);
        throw EngineError(text);
    }
}

Statement Connection::prepare(const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of sql is prepared; any text after it is ignored.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw EngineError(errorText(m_db));
    return Statement(this, stmt);
}

qint64 Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}
int Connection::changes() const {
    return sqlite3_changes(m_db);
}
bool Connection::inTransaction() const {
    return !sqlite3_get_autocommit(m_db);
}

void Connection::attach(const QString& file, const QString& schema, bool readOnly) {
    // mode=ro makes the attachment read-only; percent-encoding, with "/" kept, stops characters in
    // the path from being read as URI syntax: "/data/Kfz #1.db" becomes
    // "file:/data/Kfz%20%231.db?mode=ro".
    if (readOnly) {
        // A URI for the read-only mode; the file part is percent-encoded.
        QString uri = QStringLiteral("file:") +
                      QString::fromLatin1(QUrl::toPercentEncoding(file, "/")) +
                      QStringLiteral("?mode=ro");
        // A schema name cannot be a bound parameter, so it is quoted into the SQL, while the file
        // name is bound.
        Statement st =
            prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schema)));
        st.bindText(1, uri);
        st.run();
    } else {
        Statement st =
            prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schema)));
        st.bindText(1, file);
        st.run();
    }
}

void Connection::detach(const QString& schema) {
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(schema)));
}

QString Connection::lastError() const {
    return errorText(m_db);
}

void Connection::fail(const QString& context) const {
    throw EngineError(context.isEmpty() ? lastError()
                                        : context + QStringLiteral(": ") + lastError());
}

Statement::~Statement() {
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The moved-from statement keeps a null handle, so its destructor does nothing.
Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_stmt(other.m_stmt) {
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before the other one is taken over.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_connection = other.m_connection;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    // Integer types and Bool become int64 (true gives 1), and dates become YYYY-MM-DD text; any
    // other type, ULongLong among them, is bound as its text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Bool:
        bindInt64(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QDate:
        bindText(index, value.toDate().toString(Qt::ISODate));
        break;
    default:
        bindText(index, value.toString());
        break;
    }
}

void Statement::bindInt64(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindText(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed on return.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* db = sqlite3_db_handle(m_stmt);
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (isWordedForTheUser(sqlite3_extended_errcode(db)))
        message = germanSqliteMessage(message);
    // Reset before throwing, so that the statement holds no lock and can be used again.
    sqlite3_reset(m_stmt);
    throw EngineError(message);
}

void Statement::run() {
    while (step()) {
    }
    // reset also clears the bindings, so every parameter must be bound again before the next run;
    // a parameter left unbound is NULL.
    reset();
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclaredType(int column) const {
    const char* t = sqlite3_column_decltype(m_stmt, column);
    // SQLite gives no declared type for an expression column, which results in an empty string.
    return t ? QString::fromUtf8(t) : QString();
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The byte count keeps text with an embedded NUL whole; it is read after
        // sqlite3_column_text, as SQLite requires.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        // SQL NULL comes back as an invalid QVariant.
        return QVariant();
    }
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}
bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, after the busy
    // timeout, and not halfway through the writes.
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            // Errors are swallowed because the destructor may run while an exception is unwinding.
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    m_connection.exec(QStringLiteral("COMMIT"));
    // m_done is set only after a successful COMMIT; if COMMIT throws, the destructor still rolls
    // back.
    m_done = true;
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    // Ab"c becomes "Ab""c".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace qv
