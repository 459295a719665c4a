/*
 * Table is a DataSet over the one SQL table inside a table file. doOpen finds the file, reads its
 * layout, extends an earlier layout, then loads the list of rowids in display order. Rows are read
 * on demand by rowid through one prepared statement and kept in a bounded cache. Display order
 * comes from the index fields, with German collation for text, or from rowid while a master link
 * is active, which also filters to rows whose index fields equal the master's current values.
 * Writes release the file from queries first, then keep m_rowIds and the cache in step; a
 * process-wide count of open files answers isFileOpen.
 */
#include "store/Table.h"

#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QHash>

namespace qv {

namespace {

// Open table files of this process, so a copy never replaces a file that a
// table object still has open.
QHash<QString, int>& openFiles() {
    // Keyed by tablefiles::fileKey. A count goes up once for each successful doOpen and down in
    // doClose, and the key is dropped when it reaches zero.
    static QHash<QString, int> files;
    return files;
}

// When the cache reaches this size it is emptied completely rather than trimmed; later reads just
// fetch the rows again.
constexpr int RowCacheLimit = 2048;

} // namespace

Table::Table(QObject* parent) : DataSet(parent) {
}

Table::Table(const QString& folder, const QString& tableName, QObject* parent)
    : DataSet(parent), m_tableName(tableName) {
    m_folder = folder;
}

// close() may throw, and a destructor must not, so errors are swallowed. Leaving the master's
// detail list keeps the master from calling into a destroyed table.
Table::~Table() {
    try {
        close();
    } catch (...) {
    }
    if (m_master)
        m_master->removeDetail(this);
}

bool Table::isFileOpen(const QString& filePath) {
    return openFiles().value(tablefiles::fileKey(filePath)) > 0;
}

void Table::setTableName(const QString& name) {
    if (isActive())
        throw EngineError(QStringLiteral("Der Tabellenname kann nur bei geschlossener Tabelle "
                                         "geändert werden."));
    m_tableName = name;
}

// While closed, the names are only stored and are resolved by the next doOpen. While open, they
// are resolved at once and refresh reloads the order.
void Table::setIndexFieldNames(const QStringList& fields) {
    m_indexFields = fields;
    if (isActive()) {
        m_indexFieldPos.clear();
        for (const QString& f : fields)
            m_indexFieldPos.append(requireField(f));
        refresh();
    }
}

// The table leaves the old master before joining the new one; masterChanged then reloads the rows
// if the link applies.
void Table::setMasterLink(DataSet* master, const QStringList& masterFields) {
    if (m_master)
        m_master->removeDetail(this);
    m_master = master;
    m_masterFields = masterFields;
    if (m_master)
        m_master->addDetail(this);
    masterChanged();
}

// checkBrowseMode settles a pending edit before the visible rows change under it.
void Table::setLinkActive(bool active) {
    if (m_linkActive == active)
        return;
    checkBrowseMode();
    m_linkActive = active;
    if (isActive()) {
        loadRowIds();
        resetRows(0);
    }
}

// Opening ------------------------------------------------------------------

void Table::doOpen() {
    if (m_tableName.isEmpty())
        throw EngineError(QStringLiteral("Es ist kein Tabellenname angegeben."));
    const QString path = tablefiles::locate(m_folder, m_tableName);
    if (path.isEmpty())
        throw EngineError(QStringLiteral("Die Tabelle „%1“ gibt es im Ordner „%2“ nicht.")
                              .arg(m_tableName, QDir::toNativeSeparators(m_folder)));
    // The connection stays local until the layout and required fields pass, so a failed open
    // leaves no connection on the table.
    auto connection = std::make_unique<Connection>(path, Connection::Mode::ReadWrite);
    tablefiles::Layout layout;
    try {
        layout = tablefiles::readLayout(*connection);
    } catch (const EngineError& e) {
        throw EngineError(QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden: %2")
                              .arg(m_tableName, e.message()));
    }
    // This runs before the required fields are checked, so fields that the upgrade appends count
    // as present.
    bringUpToDate(*connection, path, layout);
    for (const QString& name : std::as_const(m_requiredFieldNames)) {
        bool found = false;
        for (const FieldDef& f : std::as_const(layout.fields))
            found = found || f.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!found)
            throw EngineError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(name));
    }
    m_connection = std::move(connection);
    m_filePath = path;
    m_innerName = layout.innerName;
    m_rowIdField = layout.rowIdField;
    setFields(layout.fields);
    m_indexFieldPos.clear();
    for (const QString& f : std::as_const(m_indexFields)) {
        const int i = fieldIndex(f);
        // An unknown index field closes the connection again, so the table stays closed.
        if (i < 0) {
            m_connection.reset();
            throw EngineError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(f));
        }
        m_indexFieldPos.append(i);
    }
    m_cache.clear();
    // This one statement reads a whole row in field order by rowid; readRowById rebinds and resets
    // it for each row.
    m_readStatement =
        m_connection->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                  .arg(selectColumns(), quoteIdentifier(m_innerName)));
    try {
        loadRowIds();
    } catch (...) {
        m_readStatement = Statement();
        m_connection.reset();
        throw;
    }
    // The file is counted only after everything has succeeded, so doClose's decrement matches a
    // real open.
    openFiles()[tablefiles::fileKey(m_filePath)] += 1;
}

// A table file of an earlier version gets the fields appended since, so
// that folders and archives of that version keep working.
void Table::bringUpToDate(Connection& connection, const QString& path,
                          tablefiles::Layout& layout) const {
    // A file is extended only when schema::find knows the table, the inner table name matches, and
    // the file's fields are a leading part of the known list. Any other file is used as it is.
    const TableDef* def = schema::find(m_tableName);
    if (!def || def->innerName.compare(layout.innerName, Qt::CaseInsensitive) != 0 ||
        !schema::isEarlierLayout(layout.fields, *def))
        return;
    Query::releaseFile(path);
    schema::addLaterFields(connection, *def);
    // The layout is read again so that the caller's `layout` includes the appended fields.
    layout = tablefiles::readLayout(connection);
}

void Table::doClose() {
    m_readStatement = Statement();
    m_connection.reset();
    m_rowIds.clear();
    m_cache.clear();
    const QString key = tablefiles::fileKey(m_filePath);
    // If the key was never counted, operator[] creates it at 0 and the decrement takes it to -1;
    // it is then removed at once, so no non-positive count stays in the map.
    if (--openFiles()[key] <= 0)
        openFiles().remove(key);
}

QString Table::selectColumns() const {
    QStringList columns;
    for (const FieldDef& f : m_fields)
        columns.append(quoteIdentifier(f.name));
    return columns.join(QLatin1String(", "));
}

// Index field i is paired with master field i, up to the shorter of the two lists. For example,
// index fields [A, B] with one master field give " WHERE "A" = ?" and one bind. The master's
// values are appended to `binds` in placeholder order. When the master has no current row, " WHERE
// 0" yields no rows at all.
QString Table::filterClause(QVector<QVariant>* binds) const {
    if (!isLinkActive())
        return {};
    if (!m_master->isActive() || m_master->recNo() < 0)
        return QStringLiteral(" WHERE 0");
    QStringList conditions;
    for (int i = 0; i < m_indexFieldPos.size() && i < m_masterFields.size(); ++i) {
        conditions.append(quoteIdentifier(m_fields[m_indexFieldPos[i]].name) +
                          QLatin1String(" = ?"));
        binds->append(m_master->storedValue(m_master->requireField(m_masterFields[i])));
    }
    if (conditions.isEmpty())
        return {};
    return QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

// Otherwise, a textual index field Name followed by a numeric Nr gives " ORDER BY "Name" COLLATE
// GERMAN, "Nr", rowid". The trailing rowid keeps rows with equal keys in a fixed order.
QString Table::orderClause() const {
    // Within a link the key is the same for every row: table order is enough.
    if (isLinkActive() || m_indexFieldPos.isEmpty())
        return QStringLiteral(" ORDER BY rowid");
    QStringList terms;
    for (int pos : m_indexFieldPos) {
        QString term = quoteIdentifier(m_fields[pos].name);
        if (m_fields[pos].isTextual())
            term += QLatin1String(" COLLATE GERMAN");
        terms.append(term);
    }
    terms.append(QStringLiteral("rowid"));
    return QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
}

void Table::loadRowIds() {
    m_rowIds.clear();
    m_cache.clear();
    // Without a connection the table simply has no rows.
    if (!m_connection)
        return;
    QVector<QVariant> binds;
    const QString where = filterClause(&binds);
    Statement st =
        m_connection->prepare(QStringLiteral("SELECT rowid FROM %1%2%3")
                                  .arg(quoteIdentifier(m_innerName), where, orderClause()));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    while (st.step())
        m_rowIds.append(st.int64(0));
}

void Table::masterChanged() {
    if (!isActive() || !m_master || !m_linkActive)
        return;
    // A pending edit is posted if possible and discarded if posting throws, so a change of master
    // row never fails here.
    if (isEditing()) {
        try {
            checkBrowseMode();
        } catch (...) {
            cancel();
        }
    }
    loadRowIds();
    resetRows(0);
}

void Table::refresh() {
    if (!isActive())
        return;
    checkBrowseMode();
    const qint64 current = currentRowId();
    loadRowIds();
    const int at = int(m_rowIds.indexOf(current));
    // The current record is kept by rowid. If that record is gone, the position stays where it
    // was, clamped to the new last row: position 5 with 4 rows becomes 3, and an empty table gives
    // -1.
    resetRows(at < 0 ? std::min(m_pos, int(m_rowIds.size()) - 1) : at);
}

qint64 Table::currentRowId() const {
    const qsizetype stored = storedIndex(m_pos);
    if (m_pos < 0 || stored < 0 || stored >= m_rowIds.size())
        return -1;
    return m_rowIds[stored];
}

// A linear scan that reads each row through the cache. `value` is first converted to its stored
// form. Non-textual fields also match by double value, so 3 equals 3.0, while textual fields must
// be equal as stored. Nothing moves when no row matches.
bool Table::locate(const QString& fieldName, const QVariant& value) {
    if (!isActive())
        failInactive();
    checkBrowseMode();
    const int f = requireField(fieldName);
    const QVariant stored = fieldvalue::toStored(m_fields[f], value);
    for (int i = 0; i < m_rowIds.size(); ++i) {
        const QVariant v = readRow(i).value(f);
        if (v == stored || (v.isNull() && stored.isNull()) ||
            (v.canConvert<double>() && stored.canConvert<double>() && !m_fields[f].isTextual() &&
             v.toDouble() == stored.toDouble())) {
            moveTo(i);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

// Reading ------------------------------------------------------------------

Row Table::readRowById(qint64 rowId) const {
    // A cache hit returns without touching the statement. A rowid that no longer exists gives a
    // row of nulls, one per field. The const_cast lets a const read rebind the shared statement.
    if (auto it = m_cache.constFind(rowId); it != m_cache.constEnd())
        return *it;
    auto& st = const_cast<Statement&>(m_readStatement);
    st.bindInt64(1, rowId);
    Row row(m_fields.size());
    if (st.step()) {
        for (int i = 0; i < row.size(); ++i)
            row[i] = st.value(i);
    }
    st.reset();
    if (m_cache.size() >= RowCacheLimit)
        m_cache.clear();
    m_cache.insert(rowId, row);
    return row;
}

Row Table::readRow(qsizetype row) const {
    if (row < 0 || row >= m_rowIds.size())
        return Row(m_fields.size());
    return readRowById(m_rowIds[row]);
}

void Table::forgetCachedRow(qint64 rowId) const {
    m_cache.remove(rowId);
}

// Writing ------------------------------------------------------------------

int Table::counterField() const {
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].type == FieldType::AutoInc)
            return i;
    }
    return -1;
}

// In a detail table, a new record gets its link fields from the master's current record, so it
// belongs to that record.
void Table::initNewRecord(Row& values) {
    if (!isLinkActive() || !m_master->isActive() || m_master->recNo() < 0)
        return;
    for (int i = 0; i < m_indexFieldPos.size() && i < m_masterFields.size(); ++i)
        values[m_indexFieldPos[i]] =
            m_master->storedValue(m_master->requireField(m_masterFields[i]));
}

bool Table::linkValuesDiffer(const Row& values) const {
    if (!isLinkActive())
        return false;
    for (int i = 0; i < m_indexFieldPos.size() && i < m_masterFields.size(); ++i) {
        const QVariant mine = values.value(m_indexFieldPos[i]);
        const QVariant theirs = m_master->storedValue(m_master->requireField(m_masterFields[i]));
        if (mine.isNull() != theirs.isNull())
            return true;
        // Values are compared as text, so 5 and "5" count as equal; a null on only one side counts
        // as different.
        if (!mine.isNull() && mine.toString() != theirs.toString())
            return true;
    }
    return false;
}

namespace {

// Turns sqlite constraint messages into readable ones. For "UNIQUE constraint failed: Termine.Nr",
// the text after the last dot, "Nr", names the field, and its value from `values` is shown. If no
// field matches, a general duplicate-key message is used.
[[noreturn]] void failWrite(const EngineError& e, const FieldList& fields, const Row& values,
                            const QString& tableName) {
    const QString message = e.message();
    if (message.contains(QLatin1String("UNIQUE constraint failed"))) {
        const QString column = message.section(QLatin1Char('.'), -1).trimmed();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
                throw EngineError(
                    QStringLiteral("Für „%1“ = „%2“ gibt es in „%3“ schon einen Datensatz.")
                        .arg(fields[i].name, fieldvalue::asString(fields[i], values.value(i)),
                             tableName));
        }
        throw EngineError(QStringLiteral("In „%1“ gibt es diesen Schlüssel schon.").arg(tableName));
    }
    if (message.contains(QLatin1String("NOT NULL constraint failed"))) {
        const QString column = message.section(QLatin1Char('.'), -1).trimmed();
        throw EngineError(QStringLiteral("Feld „%1“ muss einen Wert haben.").arg(column));
    }
    if (message.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        throw EngineError(QStringLiteral("Die Tabelle „%1“ ist schreibgeschützt.").arg(tableName));
    throw EngineError(
        QStringLiteral("Der Datensatz kann nicht gespeichert werden: %1").arg(message));
}

} // namespace

// Returns the saved row's new display position, or -1 when its link fields no longer match the
// master and it has left this detail view. A new row whose counter field is null gets MAX+1 inside
// the INSERT itself: 7 when the highest counter is 6, and 1 in an empty table.
qsizetype Table::writeRow(Row& values, bool isNew, qsizetype row) {
    Query::releaseFile(m_filePath);
    qint64 rowId = -1;
    try {
        if (isNew) {
            QStringList columns, placeholders;
            QVector<QVariant> binds;
            for (int i = 0; i < m_fields.size(); ++i) {
                if (i == m_rowIdField)
                    continue; // the engine assigns it
                columns.append(quoteIdentifier(m_fields[i].name));
                if (m_fields[i].type == FieldType::AutoInc && values[i].isNull()) {
                    placeholders.append(
                        QStringLiteral("(SELECT COALESCE(MAX(%1), 0) + 1 FROM %2)")
                            .arg(quoteIdentifier(m_fields[i].name), quoteIdentifier(m_innerName)));
                } else {
                    placeholders.append(QStringLiteral("?"));
                    binds.append(values[i]);
                }
            }
            Statement st = m_connection->prepare(
                columns.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                          .arg(quoteIdentifier(m_innerName))
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdentifier(m_innerName), columns.join(QLatin1String(", ")),
                               placeholders.join(QLatin1String(", "))));
            for (int i = 0; i < binds.size(); ++i)
                st.bind(i + 1, binds[i]);
            st.run();
            rowId = m_connection->lastInsertRowId();
        } else {
            rowId = m_rowIds.value(row, -1);
            QStringList assignments;
            QVector<QVariant> binds;
            for (int i = 0; i < m_fields.size(); ++i) {
                // An update never writes counter fields, so a counter keeps the value it got at
                // insert.
                if (i == m_rowIdField || m_fields[i].type == FieldType::AutoInc)
                    continue;
                assignments.append(quoteIdentifier(m_fields[i].name) + QLatin1String(" = ?"));
                binds.append(values[i]);
            }
            if (!assignments.isEmpty()) {
                Statement st = m_connection->prepare(
                    QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                        .arg(quoteIdentifier(m_innerName), assignments.join(QLatin1String(", "))));
                int n = 1;
                for (const QVariant& v : std::as_const(binds))
                    st.bind(n++, v);
                st.bindInt64(n, rowId);
                st.run();
            }
        }
    } catch (const EngineError& e) {
        failWrite(e, m_fields, values, m_tableName);
    }
    forgetCachedRow(rowId);
    // The row is read back from the file rather than taken from `values`, so defaults and computed
    // counters show up.
    const Row saved = readRowById(rowId);
    if (linkValuesDiffer(saved)) {
        if (!isNew)
            m_rowIds.remove(row);
        return -1;
    }
    const bool sortedByKey = !isLinkActive() && !m_indexFieldPos.isEmpty();
    // In key order, the new position is known only after the rowids are reloaded. Otherwise a new
    // row is inserted at the requested position clamped to the list: row 10 with 4 rowids lands at
    // 4, and the return is clamp(10, 0, 4) = 4.
    if (sortedByKey) {
        loadRowIds();
        return m_rowIds.indexOf(rowId);
    }
    if (isNew)
        m_rowIds.insert(std::clamp<qsizetype>(row, 0, m_rowIds.size()), rowId);
    return isNew ? std::clamp<qsizetype>(row, 0, m_rowIds.size() - 1) : row;
}

// Only the file and the cache change here; dropRow removes the position from m_rowIds separately.
void Table::removeRow(qsizetype row) {
    Query::releaseFile(m_filePath);
    const qint64 rowId = m_rowIds.value(row, -1);
    Statement st = m_connection->prepare(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_innerName)));
    st.bindInt64(1, rowId);
    st.run();
    forgetCachedRow(rowId);
}

void Table::dropRow(qsizetype row) {
    m_rowIds.remove(row);
}

// Counter fields are always computed in SQL, even when a record gives a value. The other values go
// through toStored, and required fields are checked before binding. Inside a caller's open
// transaction, that transaction decides the outcome. Otherwise a failure rolls back the whole
// batch, and the message numbers the failing record, for example "Datensatz 3 von 10" after two
// records went in.
void Table::appendRecords(const QList<Row>& records) {
    if (!isActive())
        failInactive();
    checkBrowseMode();
    Query::releaseFile(m_filePath);
    QStringList columns, placeholders;
    QList<int> bound;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i == m_rowIdField)
            continue; // the engine assigns it
        columns.append(quoteIdentifier(m_fields[i].name));
        if (m_fields[i].type == FieldType::AutoInc) {
            placeholders.append(
                QStringLiteral("(SELECT COALESCE(MAX(%1), 0) + 1 FROM %2)")
                    .arg(quoteIdentifier(m_fields[i].name), quoteIdentifier(m_innerName)));
        } else {
            placeholders.append(QStringLiteral("?"));
            bound.append(i);
        }
    }
    const bool ownTransaction = !m_connection->inTransaction();
    if (ownTransaction)
        m_connection->exec(QStringLiteral("BEGIN IMMEDIATE"));
    qsizetype done = 0;
    try {
        Statement insert = m_connection->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                     .arg(quoteIdentifier(m_innerName),
                                                          columns.join(QLatin1String(", ")),
                                                          placeholders.join(QLatin1String(", "))));
        for (const Row& record : records) {
            for (int n = 0; n < bound.size(); ++n) {
                const FieldDef& field = m_fields[bound[n]];
                const QVariant stored = fieldvalue::toStored(field, record.value(bound[n]));
                if (field.required && (stored.isNull() || !stored.isValid()))
                    throw EngineError(
                        QStringLiteral("Feld „%1“ muss einen Wert haben.").arg(field.name));
                insert.bind(n + 1, stored);
            }
            insert.run();
            insert.reset();
            ++done;
        }
        if (ownTransaction)
            m_connection->exec(QStringLiteral("COMMIT"));
    } catch (const EngineError& e) {
        if (ownTransaction && m_connection->inTransaction())
            m_connection->exec(QStringLiteral("ROLLBACK"));
        throw EngineError(QStringLiteral("Datensatz %1 von %2 wurde nicht gespeichert: %3")
                              .arg(done + 1)
                              .arg(records.size())
                              .arg(e.message()));
    }
    // After the batch, the cache is cleared and the view starts again at the first row.
    m_cache.clear();
    loadRowIds();
    resetRows(0);
}

void Table::beginTransaction() {
    if (!isActive())
        failInactive();
    Query::releaseFile(m_filePath);
    // BEGIN IMMEDIATE takes the write lock at once, so later writes in the transaction do not wait
    // for it.
    m_connection->exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Table::commitTransaction() {
    if (m_connection && m_connection->inTransaction())
        m_connection->exec(QStringLiteral("COMMIT"));
}

void Table::rollbackTransaction() {
    if (!m_connection || !m_connection->inTransaction())
        return;
    // A pending edit is discarded first. After ROLLBACK, cached rows and rowids may be gone, so
    // both are reloaded.
    cancel();
    m_connection->exec(QStringLiteral("ROLLBACK"));
    m_cache.clear();
    loadRowIds();
    resetRows(0);
}

// Fields are matched by position up to the shorter field list, not by name. Each value goes
// through its natural form into the target field's stored form; counter values are copied
// unchanged. The target file is attached as "movetarget" so that the insert and the delete run in
// one transaction on one connection.
void Table::moveCurrentRecordTo(Table& target) {
    if (!isActive() || !target.isActive())
        failInactive();
    checkBrowseMode();
    if (m_rowIds.isEmpty() || m_pos < 0)
        throw EngineError(
            QStringLiteral("Diese Operation ist bei einer leeren Tabelle nicht möglich."));
    if (beforeDelete)
        beforeDelete(*this);
    const int row = m_pos;
    const qint64 rowId = m_rowIds[row];
    const Row source = readRowById(rowId);

    // Values by position, checked against the target's fields.
    QStringList columns;
    QVector<QVariant> binds;
    for (int i = 0; i < target.m_fields.size() && i < m_fields.size(); ++i) {
        if (i == target.m_rowIdField)
            continue;
        const FieldDef& to = target.m_fields[i];
        const QVariant natural = fieldvalue::natural(m_fields[i], source[i]);
        columns.append(quoteIdentifier(to.name));
        binds.append(to.type == FieldType::AutoInc ? source[i] : fieldvalue::toStored(to, natural));
    }
    Query::releaseFile(m_filePath);
    Query::releaseFile(target.m_filePath);
    const QString schema = QStringLiteral("movetarget");
    m_connection->attach(target.m_filePath, schema, false);
    try {
        Transaction transaction(*m_connection);
        QStringList placeholders;
        for (int i = 0; i < binds.size(); ++i)
            placeholders.append(QStringLiteral("?"));
        Statement insertRow = m_connection->prepare(
            QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                .arg(quoteIdentifier(schema), quoteIdentifier(target.m_innerName),
                     columns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));
        for (int i = 0; i < binds.size(); ++i)
            insertRow.bind(i + 1, binds[i]);
        insertRow.run();
        Statement deleteRow =
            m_connection->prepare(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?")
                                      .arg(quoteIdentifier(m_innerName)));
        deleteRow.bindInt64(1, rowId);
        deleteRow.run();
        transaction.commit();
    } catch (...) {
        // The attachment is removed, ignoring any error from detach, and the original error is
        // rethrown.
        try {
            m_connection->detach(schema);
        } catch (...) {
        }
        throw;
    }
    m_connection->detach(schema);
    emit rowAboutToBeRemoved(row);
    m_rowIds.remove(row);
    forgetCachedRow(rowId);
    emit rowRemoved(row);
    // The current position stays at the removed row's position, clamped to the new last row (-1
    // when empty). Detail tables are then notified and the target reloads its rows.
    m_pos = std::min<int>(row, int(rowCount()) - 1);
    m_eof = rowCount() == 0;
    emit currentChanged(m_pos);
    notifyDetails();
    if (afterDelete)
        afterDelete(*this);
    target.refresh();
}

} // namespace qv
