/*
 * Runs one row-returning statement of the local dialect against the table files it names, reading
 * its rows only as they are asked for. doOpen translates the text, attaches each named file to a
 * fresh in-memory SQLite connection, checks that the text is a single read-only SELECT and derives
 * the fields from the statement or from its first rows. read, fetchMore and fetchAll step the
 * statement into a RowStore, and finish drops the statement, the connection and the query's
 * entries in the readers registry once the rows end or a step fails. A process-wide memory ceiling
 * is enforced by a per-row check, a progress handler and SQLite's own limits.
 */
#include "store/Query.h"

#include "store/EngineError.h"
#include "store/TableFiles.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace qv {

namespace {

// Also the number of rows doOpen reads at once when a result column is an expression, so that
// expressionField has values to profile.
constexpr int FirstRows = 256; // read at open: a screenful and the field types

// Queries that still hold a statement open, by the files they read.
QMultiHash<QString, Query*>& readers() {
    // A function-local static, built on first use; keyed by tablefiles::fileKey, with one entry
    // per attached file of each open query, added in doOpen and removed in finish.
    static QMultiHash<QString, Query*> open;
    return open;
}

// The field of a result column as the statement describes it; nullopt for an
// expression, whose type its values tell.
std::optional<FieldDef> declaredField(sqlite3_stmt* stmt, int column,
                                      const TranslatedSql& translated) {
    // The result keeps the column's own name, so an alias such as "SELECT Betrag AS b" is shown as
    // b even when the definition is copied from the table's field Betrag.
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    const char* schema = sqlite3_column_database_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    // When SQLite traces the column to a table column, the definition comes from the catalog's
    // fields of the attachment with that schema, matched by name without regard to case, and is
    // never marked required in the result.
    if (schema && origin) {
        for (const AttachedTable& t : translated.attachments) {
            if (t.schema != QString::fromUtf8(schema))
                continue;
            for (FieldDef f : t.table.fields) {
                if (f.name.compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0) {
                    f.name = name;
                    f.required = false;
                    return f;
                }
            }
        }
    }
    // Fallback when no catalog field matched: parse the declared type that SQLite reports for the
    // column.
    if (const char* declared = sqlite3_column_decltype(stmt, column)) {
        FieldDef f = fieldFromDeclaration(name, QString::fromUtf8(declared), false, false);
        f.required = false;
        return f;
    }
    return std::nullopt;
}

// Any text wins over numbers, then real over integer, so a mixed column still shows every value.
// Text longer than 255 characters gives Memo of size 0, otherwise Text of 255; a column with no
// non-NULL value among the profiled rows also becomes Text of 255.
FieldDef expressionField(const QString& name, const RowStore::ColumnProfile& p) {
    FieldDef f;
    f.name = name;
    if (p.anyText) {
        f.type = p.maxTextLength > 255 ? FieldType::Memo : FieldType::Text;
        f.size = p.maxTextLength > 255 ? 0 : 255;
    } else if (p.anyReal) {
        f.type = FieldType::Number;
    } else if (p.anyInteger) {
        f.type = FieldType::Integer;
    } else {
        f.type = FieldType::Text;
        f.size = 255;
    }
    return f;
}

// Compares without regard to case and appends _1, _2, ... until free; an empty name starts as
// "Feld". Example: "Betrag", "betrag", "Betrag" become "Betrag", "betrag_1", "Betrag_2".
void makeNamesUnique(FieldList& fields) {
    QSet<QString> seen;
    for (FieldDef& f : fields) {
        QString name = f.name.isEmpty() ? QStringLiteral("Feld") : f.name;
        QString candidate = name;
        for (int n = 1; seen.contains(candidate.toLower()); ++n)
            candidate = name + QLatin1Char('_') + QString::number(n);
        f.name = candidate;
        seen.insert(candidate.toLower());
    }
}

// The error offset is asked for only when preparing failed; after a step has failed, -1 is passed
// so that the message names no position.
QString failure(const QString& text, const TranslatedSql& translated, sqlite3* db, bool prepared) {
    return sqliteErrorMessage(translated, text, QString::fromUtf8(sqlite3_errmsg(db)),
                              prepared ? -1 : sqlite3_error_offset(db));
}

// Shared by every query; default 512 MB, changed through setMemoryCeiling.
qint64& ceiling() {
    static qint64 bytes = 512LL * 1024 * 1024;
    return bytes;
}

// SQLite's own bound on a single text or blob, and a hard bound on all its
// memory beyond which allocations fail: a backstop behind the progress check.
void applyLimits(sqlite3* db) {
    // A single value may take an eighth of the ceiling, at most 1e9 bytes (512 MB gives 64 MB).
    // The process-wide hard heap limit is set to twice the ceiling but never below the limit
    // already in force, which the -1 call reads.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(ceiling() / 8, 1000000000)));
    sqlite3_hard_heap_limit64(std::max<qint64>(2 * ceiling(), sqlite3_hard_heap_limit64(-1)));
}

QString ceilingMessage() {
    return QStringLiteral("Die Abfrage braucht mehr als %1 MB Arbeitsspeicher und wurde "
                          "angehalten. Schränken Sie sie ein, zum Beispiel mit WHERE oder LIMIT.")
        .arg(ceiling() / (1024 * 1024));
}

std::unique_ptr<Connection> attachedConnection(const TranslatedSql& translated) {
    // No main database; the attached files sit under the schema aliases that the translated SQL
    // names, and the limits are applied before anything is attached.
    auto connection = std::make_unique<Connection>(QString(), Connection::Mode::Memory);
    applyLimits(connection->handle());
    // Sorting and grouping stay in memory, under the ceiling, rather than
    // filling the disk with temporary files.
    connection->exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    for (const AttachedTable& t : translated.attachments) {
        connection->attach(t.table.filePath, t.schema, true);
        // Read through a memory map: no copy of every page into the cache.
        connection->exec(QStringLiteral("PRAGMA %1.mmap_size=1073741824").arg(t.schema));
    }
    return connection;
}

} // namespace

Query::Query(QObject* parent) : DataSet(parent) {
}

Query::~Query() {
    // close can throw, and an exception must not leave the destructor.
    try {
        close();
    } catch (...) {
    }
}

void Query::doOpen() {
    const QString text = sql();
    if (text.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Die Abfrage ist leer."));
    const FolderCatalog catalog(m_folder);
    // Dialect errors and unknown tables throw here, before any connection is made.
    TranslatedSql translated = translateLocalSql(text, catalog);

    auto connection = attachedConnection(translated);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = translated.sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection->handle(), utf8.constData(), int(utf8.size()), &stmt,
                           &tail) != SQLITE_OK)
        throw EngineError(failure(text, translated, connection->handle(), false));
    Statement statement(connection.get(), stmt);
    m_cancelled = false;
    m_stoppedAtCeiling = false;
    // Installed before the checks below and before the first rows are read, so that
    // read(FirstRows) can already be stopped at the ceiling or cancelled.
    sqlite3_progress_handler(connection->handle(), 2000, &Query::onProgress, this);
    // Only whitespace or a single ";" may follow the first statement; "SELECT 1; SELECT 2" is
    // refused.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        throw EngineError(QStringLiteral("Eine Abfrage darf nur aus einer Anweisung bestehen."));
    if (!sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0)
        throw EngineError(QStringLiteral("Erlaubt sind nur Abfragen, die Datensätze liefern "
                                         "(SELECT); die Daten bleiben unverändert."));

    const int columns = sqlite3_column_count(stmt);
    QList<std::optional<FieldDef>> declared;
    QStringList names;
    for (int c = 0; c < columns; ++c) {
        declared.append(declaredField(stmt, c, translated));
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    }
    // Members change only after every check above has passed, so a throw earlier leaves the
    // query's state as it was.
    m_translation = std::move(translated);
    m_connection = std::move(connection);
    m_statement = std::move(statement);
    m_rows = RowStore(sqlite3_column_count(stmt));
    m_exhausted = false;
    for (const AttachedTable& t : m_translation.attachments)
        readers().insert(tablefiles::fileKey(t.table.filePath), this);
    // The rows are read when asked for; only a column without a declared type
    // (an expression) needs its first values now, to tell its type.
    const bool expressions =
        std::any_of(declared.begin(), declared.end(), [](const auto& f) { return !f; });
    if (expressions) {
        // On failure the statement, the connection and the registry entries are released and the
        // partial rows are dropped before the error is passed on.
        try {
            read(FirstRows);
        } catch (...) {
            finish();
            m_rows.clear();
            throw;
        }
    }
    FieldList fields;
    for (int c = 0; c < columns; ++c)
        fields.append(declared[c] ? *declared[c] : expressionField(names[c], m_rows.profile(c)));
    makeNamesUnique(fields);
    setFields(fields);
}

// Steps until upTo rows are stored or the statement ends; reaching the end calls finish, which
// closes the connection and frees the files. The error text is taken before finish, because
// stepFailure reads the error code of the connection that finish drops.
void Query::read(qsizetype upTo) {
    if (m_exhausted)
        return;
    const int before = int(m_rows.rowCount());
    sqlite3_stmt* stmt = m_statement.handle();
    while (m_rows.rowCount() < upTo) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            m_rows.appendFromStatement(stmt);
            if (overCeiling()) {
                m_stoppedAtCeiling = true;
                finish();
                throw EngineError(ceilingMessage());
            }
            continue;
        }
        if (rc != SQLITE_DONE) {
            const QString message = stepFailure();
            finish();
            throw EngineError(message);
        }
        finish();
        break;
    }
    if (int(m_rows.rowCount()) != before && isActive())
        emit rowsFetched(int(m_rows.rowCount()));
}

qint64 Query::memoryCeiling() {
    return ceiling();
}

void Query::setMemoryCeiling(qint64 bytes) {
    // Only connections set up later and later checks see the new value; existing connections keep
    // the SQLite limits they were given.
    ceiling() = bytes;
}

bool Query::overCeiling() const {
    // sqlite3_memory_used counts all of SQLite's memory in the process, not just this query's.
    // Example: 500 MB in SQLite plus 20 MB of stored rows exceeds 512 MB.
    return sqlite3_memory_used() + qint64(m_rows.bytesUsed()) > ceiling();
}

// Called every 2000 virtual-machine instructions; a nonzero return interrupts the running step,
// which then fails, and the flag tells stepFailure or watchedFailure why. The ceiling is checked
// before cancellation.
int Query::onProgress(void* query) {
    auto* self = static_cast<Query*>(query);
    if (self->overCeiling()) {
        self->m_stoppedAtCeiling = true;
        return 1;
    }
    if (self->m_progress && self->m_progress()) {
        self->m_cancelled = true;
        return 1;
    }
    return 0;
}

QString Query::stepFailure() const {
    if (m_stoppedAtCeiling)
        return ceilingMessage();
    // SQLITE_NOMEM arises when the hard heap limit is reached, and SQLITE_TOOBIG when a value
    // exceeds the length limit set in applyLimits.
    const int code = sqlite3_errcode(m_connection->handle());
    if (code == SQLITE_NOMEM)
        return ceilingMessage();
    if (code == SQLITE_TOOBIG)
        return QStringLiteral("Ein Wert der Abfrage würde größer als %1 MB; so viel "
                              "Arbeitsspeicher darf ein einzelner Wert nicht belegen. Die Abfrage "
                              "wurde angehalten.")
            .arg(sqlite3_limit(m_connection->handle(), SQLITE_LIMIT_LENGTH, -1) / (1024 * 1024));
    return failure(sql(), m_translation, m_connection->handle(), true);
}

// Puts another connection under the same ceiling and also caps its main database at ceiling / page
// size pages, so that writing too much fails with SQLITE_FULL. Example: 512 MB / 4096 = 131072
// pages; the page size falls back to 4096 and is never taken below 512.
void Query::watchConnection(sqlite3* db) {
    applyLimits(db);
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    qint64 pageSize = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        pageSize = std::max<qint64>(sqlite3_column_int64(stmt, 0), 512);
    sqlite3_finalize(stmt);
    const QByteArray pages = QByteArray::number(ceiling() / pageSize);
    sqlite3_exec(db, ("PRAGMA main.max_page_count=" + pages).constData(), nullptr, nullptr,
                 nullptr);
    m_cancelled = false;
    m_stoppedAtCeiling = false;
    sqlite3_progress_handler(db, 2000, &Query::onProgress, this);
}

QString Query::watchedFailure(sqlite3* db, const QString& engineMessage) const {
    if (m_stoppedAtCeiling)
        return ceilingMessage();
    if (m_cancelled)
        return QStringLiteral("Die Abfrage wurde abgebrochen.");
    // The low byte of the extended code is the primary result code.
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL) {
        return QStringLiteral("Das Ergebnis der Abfrage wäre größer als %1 MB und wurde nicht "
                              "gespeichert. Schränken Sie die Abfrage ein, zum Beispiel mit "
                              "WHERE oder LIMIT.")
            .arg(ceiling() / (1024 * 1024));
    }
    return engineMessage;
}

// Hands over the stored rows first, then steps the rest through a separate store that is cleared
// every 1024 rows, so that memory stays bounded. The query is closed at the end, also after a step
// error.
void Query::streamRows(const std::function<void(const Row&)>& onRow) {
    for (qsizetype r = 0; r < m_rows.rowCount(); ++r)
        onRow(m_rows.row(r));
    if (!m_exhausted) {
        RowStore one(m_rows.columnCount());
        sqlite3_stmt* stmt = m_statement.handle();
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                if (one.rowCount() >= 1024)
                    one.clear();
                one.appendFromStatement(stmt);
                onRow(one.row(one.rowCount() - 1));
                continue;
            }
            if (rc != SQLITE_DONE) {
                const QString message = stepFailure();
                close();
                throw EngineError(message);
            }
            break;
        }
    }
    close();
}

// Setting m_exhausted makes read and streamRest return at once; the statement is dropped before
// the connection it belongs to. The stored rows stay; doClose clears them.
void Query::finish() {
    m_exhausted = true;
    m_statement = Statement();
    m_connection.reset();
    auto& open = readers();
    for (auto it = open.begin(); it != open.end();) {
        if (it.value() == this)
            it = open.erase(it);
        else
            ++it;
    }
}

void Query::fetchMore(int rows) {
    // Asks for at least one more row, even for 0 or a negative count.
    read(m_rows.rowCount() + std::max(rows, 1));
}

void Query::fetchAll() {
    read(std::numeric_limits<qsizetype>::max());
}

qsizetype Query::storedRowCount() const {
    // Counting means reading every row, so this can throw at the ceiling.
    const_cast<Query*>(this)->fetchAll();
    return m_rows.rowCount();
}

bool Query::hasStoredRow(qsizetype row) const {
    if (row < 0)
        return false;
    // Reads only up to the row asked for: checking row 1000 stores at most 1001 rows.
    if (row >= m_rows.rowCount())
        const_cast<Query*>(this)->read(row + 1);
    return row < m_rows.rowCount();
}

void Query::doClose() {
    finish();
    m_rows.clear();
}

void Query::insertAllRows(sqlite3_stmt* insert) {
    fetchAll();
    for (qsizetype r = 0; r < m_rows.rowCount(); ++r) {
        m_rows.bindRow(r, insert);
        const int rc = sqlite3_step(insert);
        // Reset after each step so that the same insert statement can be bound again for the next
        // row.
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE)
            throw EngineError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert))));
    }
}

// Rows go to visit without being stored, so the per-row ceiling check is not needed here; the
// progress handler still runs. A throw from visit ends the statement before it propagates.
void Query::streamRest(const std::function<void(sqlite3_stmt*)>& visit) {
    if (m_exhausted)
        return;
    sqlite3_stmt* stmt = m_statement.handle();
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            try {
                visit(stmt);
            } catch (...) {
                finish();
                throw;
            }
            continue;
        }
        if (rc != SQLITE_DONE) {
            const QString message = failure(sql(), m_translation, m_connection->handle(), true);
            finish();
            throw EngineError(message);
        }
        finish();
        return;
    }
}

void Query::streamRows(const std::function<void(const StreamedRow&)>& visit) {
    // Streaming continues from the statement's current position, so rows already stored would be
    // missed.
    if (m_rows.rowCount() > 0)
        throw EngineError(QStringLiteral("Die Abfrage hat schon Zeilen gelesen."));
    streamRest([&](sqlite3_stmt* stmt) { visit(StreamedRow(stmt)); });
}

void Query::releaseFile(const QString& filePath) {
    // The entries are copied first, because each fetchAll reaches finish, which erases entries
    // from the registry. Reading a query to its end closes its connection and so lets go of the
    // file.
    const QList<Query*> holding = readers().values(tablefiles::fileKey(filePath));
    for (Query* q : holding)
        q->fetchAll();
}

// Runs the given expressions over the whole result on a fresh connection, re-running the
// translated SQL as a common table expression whose columns carry the unique field names. Example:
// "SUM(Betrag)", "COUNT(*)" become WITH result(<quoted field names>) AS (<sql>) SELECT
// SUM(Betrag), COUNT(*) FROM result. The list is empty when no row comes back.
QVariantList Query::aggregate(const QStringList& expressions) const {
    if (!isActive())
        failInactive();
    auto connection = attachedConnection(m_translation);
    QStringList columns;
    for (int i = 0; i < m_fields.size(); ++i)
        columns << quoteIdentifier(m_fields[i].name);
    // The result columns under the field names the program knows.
    const QString text = QStringLiteral("WITH result(%1) AS (%2) SELECT %3 FROM result")
                             .arg(columns.join(QLatin1String(", ")), m_translation.sql,
                                  expressions.join(QLatin1String(", ")));
    Statement st = connection->prepare(text);
    QVariantList values;
    if (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            values << st.value(i);
    }
    return values;
}

} // namespace qv
