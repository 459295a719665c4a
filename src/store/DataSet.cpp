/*
 * Implements the cursor that table and query objects share. It keeps the current row, the eof/bof
 * flags and the buffer of the record being edited, and leaves counting, reading and writing rows
 * to the subclass through doOpen, readRow, writeRow and the other virtual hooks. A pending new
 * record is not stored until it is posted: it shows as an extra visible row at m_insertRow, and
 * storedIndex maps the visible rows after it back by one. Each move first settles a deferred first
 * row and then posts or drops the record being edited. Changes go out as signals for views and are
 * passed on to linked detail tables through notifyDetails.
 */
#include "store/DataSet.h"

#include "store/EngineError.h"
#include "store/FieldValue.h"
#include "store/Table.h"

namespace qv {

DataSet::DataSet(QObject* parent) : QObject(parent) {
}

DataSet::~DataSet() {
    // Each linked detail has its master pointer cleared, so no detail keeps pointing at this
    // object once it is destroyed.
    for (Table* detail : std::as_const(m_details))
        detail->m_master = nullptr;
}

void DataSet::setFolder(const QString& folder) {
    // The folder may change only while the set is inactive. An active set throws instead.
    if (isActive())
        throw EngineError(QStringLiteral("Der Ordner kann nur bei geschlossener Tabelle "
                                         "geändert werden."));
    m_folder = folder;
}

void DataSet::setFields(const FieldList& fields) {
    m_fields = fields;
    // Cached name lookups hold indexes into the old field list, so they are dropped. Every new
    // field starts out visible.
    m_fieldByName.clear();
    m_visible = QVector<bool>(m_fields.size(), true);
}

void DataSet::open() {
    // Opening an already active set does nothing and emits no signals.
    if (isActive())
        return;
    doOpen();
    // Leftovers from an earlier edit must not carry over into the fresh set.
    forgetRecordChanges();
    setState(State::Browse);
    m_bof = true;
    // When the subclass defers, the cursor is only provisionally on row 0 with eof false.
    // settleFirstRow decides on the first look. For example, an empty query reports row 0 until
    // eof() or recNo() is called; settling then sets the row to -1 and eof to true.
    if (defersFirstRow()) {
        m_pos = 0;
        m_eof = false;
        m_firstRowPending = true;
    } else {
        m_pos = hasRow(0) ? 0 : -1;
        m_eof = !hasRow(0);
    }
    emit rowsReset();
    emit activeChanged(true);
    emit currentChanged(m_pos);
    notifyDetails();
}

void DataSet::close() {
    // Closing an inactive set does nothing.
    if (!isActive())
        return;
    // Closing drops a change that was not saved.
    forgetRecordChanges();
    doClose();
    // Clearing the pending flag keeps a later eof() or recNo() from reading rows of a closed set.
    m_firstRowPending = false;
    m_pos = -1;
    m_eof = m_bof = true;
    setState(State::Inactive);
    emit rowsReset();
    emit activeChanged(false);
    emit currentChanged(-1);
    notifyDetails();
}

void DataSet::setState(State state) {
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void DataSet::failInactive() const {
    throw EngineError(QStringLiteral("Die Tabelle ist nicht geöffnet."));
}

// Cached names are found first. Otherwise the first field whose name matches case-insensitively
// wins. The cache is keyed by the name exactly as asked, so "Name" and "NAME" each get their own
// entry for the same index. Unknown names are not cached and are scanned again on every call.
int DataSet::fieldIndex(const QString& name) const {
    if (auto it = m_fieldByName.constFind(name); it != m_fieldByName.constEnd())
        return *it;
    int found = -1;
    for (int i = 0; i < m_fields.size() && found < 0; ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (found >= 0)
        m_fieldByName.insert(name, found);
    return found;
}

int DataSet::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw EngineError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(name));
    return i;
}

bool DataSet::isFieldVisible(int index) const {
    return index >= 0 && index < m_visible.size() && m_visible[index];
}

void DataSet::setFieldVisible(const QString& name, bool visible) {
    const int i = requireField(name);
    // The signal goes out only on a real change. An unknown name has already thrown in
    // requireField.
    if (m_visible[i] == visible)
        return;
    m_visible[i] = visible;
    emit rowsReset();
}

void DataSet::setAllFieldsVisible(bool visible) {
    // Unlike setFieldVisible, this always resets the rows, even when nothing changes.
    m_visible.fill(visible);
    emit rowsReset();
}

QList<int> DataSet::visibleFields() const {
    QList<int> result;
    for (int i = 0; i < m_visible.size(); ++i) {
        if (m_visible[i])
            result.append(i);
    }
    return result;
}

qsizetype DataSet::rowCount() const {
    if (!isActive())
        return 0;
    // While a new record is pending it counts as one extra row.
    return storedRowCount() + (m_state == State::Insert ? 1 : 0);
}

bool DataSet::hasRow(qsizetype row) const {
    if (!isActive() || row < 0)
        return false;
    // In Insert state the answer goes through rowCount, which counts all stored rows. Otherwise
    // hasStoredRow may read only as far as needed.
    if (m_state == State::Insert)
        return row < rowCount();
    return hasStoredRow(row);
}

qsizetype DataSet::storedIndex(qsizetype row) const {
    // Example: with the new record at visible row 2, rows 0 and 1 map to stored 0 and 1, row 2
    // maps to -1, and row 3 maps to stored 2.
    if (m_state != State::Insert)
        return row;
    if (row == m_insertRow)
        return -1;
    return row > m_insertRow ? row - 1 : row;
}

// Navigation ---------------------------------------------------------------

void DataSet::moveCursor(int row) {
    // Asking for the current row emits nothing and does not call afterScroll.
    if (row == m_pos)
        return;
    // Detail records are posted or dropped before the master's current row changes.
    checkDetailsBrowseMode();
    m_pos = row;
    emit currentChanged(m_pos);
    notifyDetails();
    if (afterScroll)
        afterScroll(*this);
}

// Where first/next/prior/last start: the first look at a freshly opened set is
// settled, a closed set refuses, and the record being edited is saved.
void DataSet::leaveRecordForMove() {
    // The order matters. Settling may set the row to -1 first. A closed set then throws. Posting
    // the edited record comes last, and if it throws, the cursor stays where it was.
    settleFirstRow();
    if (!isActive())
        failInactive();
    checkBrowseMode();
}

void DataSet::first() {
    leaveRecordForMove();
    moveCursor(hasRow(0) ? 0 : -1);
    // bof turns true even on an empty set, where the row is -1.
    m_bof = true;
    m_eof = !hasRow(0);
}

void DataSet::next() {
    leaveRecordForMove();
    // On the last row, or on an empty set with row -1, only eof turns true and the cursor stays
    // put.
    if (hasRow(m_pos + 1)) {
        moveCursor(m_pos + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
    m_bof = false;
}

void DataSet::prior() {
    leaveRecordForMove();
    // At row 0 or -1 the cursor stays and only bof turns true.
    if (m_pos > 0) {
        moveCursor(m_pos - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
    m_eof = false;
}

void DataSet::last() {
    leaveRecordForMove();
    // On an empty set this asks for row -1. If the cursor is already there, that is a no-op.
    moveCursor(int(rowCount()) - 1);
    m_eof = true;
    m_bof = rowCount() == 0;
}

void DataSet::moveTo(int row) {
    settleFirstRow();
    if (!isActive())
        failInactive();
    // A row out of range, or the current row, is ignored silently without posting anything.
    if (!hasRow(row) || row == m_pos)
        return;
    checkBrowseMode();
    // Leaving the record may post it and move rows, or drop an untouched new one. Example: with 3
    // stored rows and a pending new record at row 0, moveTo(3) is valid. Cancelling leaves 3 rows,
    // so the target is clamped to row 2.
    if (!hasRow(row)) // posting may have moved rows
        row = std::max(0, int(rowCount()) - 1);
    moveCursor(row);
    m_eof = m_bof = false;
}

// Reading ------------------------------------------------------------------

QVariant DataSet::storedValueAt(int row, int field) const {
    if (!isActive() || !hasRow(row) || field < 0 || field >= m_fields.size())
        return {};
    // While editing, the current row reads from the buffer, so unsaved input shows.
    if (isEditing() && row == m_pos)
        return m_buffer.value(field);
    const qsizetype stored = storedIndex(row);
    // This is the pending new row when it is not the current one. It has no stored values.
    if (stored < 0)
        return {};
    return readValue(stored, field);
}

Row DataSet::storedRow(int row) const {
    // A missing row still yields one null per field, so callers can index any field.
    if (!isActive() || !hasRow(row))
        return Row(m_fields.size());
    if (isEditing() && row == m_pos)
        return m_buffer;
    const qsizetype stored = storedIndex(row);
    return stored < 0 ? Row(m_fields.size()) : readRow(stored);
}

QVariant DataSet::storedValue(int field) const {
    return storedValueAt(m_pos, field);
}

QVariant DataSet::value(const QString& name) const {
    const int f = requireField(name);
    // fieldvalue::natural turns the stored form into the value callers expect. An unknown name
    // throws.
    return fieldvalue::natural(m_fields[f], storedValue(f));
}

QString DataSet::asString(const QString& name) const {
    const int f = requireField(name);
    return fieldvalue::asString(m_fields[f], storedValue(f));
}

double DataSet::asFloat(const QString& name) const {
    return fieldvalue::asFloat(storedValue(requireField(name)));
}

qint64 DataSet::asInteger(const QString& name) const {
    return fieldvalue::asInteger(storedValue(requireField(name)));
}

bool DataSet::asBoolean(const QString& name) const {
    return fieldvalue::asBoolean(storedValue(requireField(name)));
}

QDate DataSet::asDate(const QString& name) const {
    return fieldvalue::asDate(storedValue(requireField(name)));
}

QString DataSet::displayText(int field) const {
    return displayTextAt(m_pos, field);
}

QString DataSet::displayTextAt(int row, int field) const {
    // A field index out of range yields an empty text rather than throwing.
    if (field < 0 || field >= m_fields.size())
        return {};
    return fieldvalue::displayText(m_fields[field], storedValueAt(row, field));
}

QString DataSet::editTextAt(int row, int field) const {
    if (field < 0 || field >= m_fields.size())
        return {};
    return fieldvalue::editText(m_fields[field], storedValueAt(row, field));
}

// Editing ------------------------------------------------------------------

void DataSet::refuseModification() const {
    throw EngineError(QStringLiteral("Dieses Ergebnis kann nicht bearbeitet werden."));
}

qsizetype DataSet::writeRow(Row&, bool, qsizetype) {
    // Unless overridden, saving and deleting throw, matching canModify's default of false.
    refuseModification();
}

void DataSet::removeRow(qsizetype) {
    refuseModification();
}
// By default nothing needs forgetting in the row list.
void DataSet::dropRow(qsizetype) {
}

void DataSet::edit() {
    // The order of checks is: closed set, then read-only set, then already editing. The last
    // simply returns.
    if (!isActive())
        failInactive();
    if (!canModify())
        refuseModification();
    if (isEditing())
        return;
    // Editing an empty set starts a new record instead.
    if (!hasRow(0)) {
        insert();
        return;
    }
    m_buffer = readRow(storedIndex(m_pos));
    // The copy counts as unchanged. Leaving without setting a value cancels the edit and does not
    // post it.
    m_modified = false;
    setState(State::Edit);
}

void DataSet::startNewRecord(int row) {
    if (!isActive())
        failInactive();
    if (!canModify())
        refuseModification();
    // The current record, and any in linked details, is posted or dropped before the new one
    // appears.
    checkBrowseMode();
    checkDetailsBrowseMode();
    m_buffer = Row(m_fields.size());
    initNewRecord(m_buffer);
    // The signal comes before the state turns Insert. rowCount includes the new row only from then
    // on, so views see the count grow between the two signals.
    emit rowAboutToBeInserted(row);
    m_insertRow = row;
    m_modified = false;
    setState(State::Insert);
    emit rowInserted(row);
    m_pos = row;
    m_eof = m_bof = false;
    // The handler may set initial values through setValue.
    if (onNewRecord) {
        onNewRecord(*this);
        // Values a new record starts with do not count as the user's change:
        // left untouched, the record is still dropped.
        m_modified = false;
    }
    emit currentChanged(m_pos);
    notifyDetails();
}

void DataSet::append() {
    // For a query, storedRowCount reads every row first.
    startNewRecord(int(storedRowCount()));
}

void DataSet::insert() {
    // With no current row the record goes to row 0. The position is clamped to the stored row
    // count.
    const int row = m_pos < 0 ? 0 : m_pos;
    startNewRecord(std::min<int>(row, int(storedRowCount())));
}

void DataSet::setValue(const QString& name, const QVariant& value) {
    setValue(requireField(name), value);
}

void DataSet::setValue(int field, const QVariant& value) {
    // The value is converted to its stored form. setText parses text instead. Both throw through
    // writableField when not editing or when the field is AutoInc.
    storeInRecord(field, fieldvalue::toStored(writableField(field), value));
}

void DataSet::setText(int field, const QString& text) {
    storeInRecord(field, fieldvalue::parseText(writableField(field), text));
}

const FieldDef& DataSet::writableField(int field) const {
    if (!isEditing())
        throw EngineError(QStringLiteral("Die Tabelle ist nicht im Bearbeitungsmodus."));
    const FieldDef& def = m_fields.at(field);
    if (def.type == FieldType::AutoInc)
        throw EngineError(
            QStringLiteral("Feld „%1“: Der Zähler wird automatisch vergeben.").arg(def.name));
    return def;
}

void DataSet::setFieldCheck(const QString& name, FieldCheck check) {
    // Keys are lower-case, so storeInRecord finds a check whatever case the name was given in.
    m_fieldChecks.insert(name.toLower(), std::move(check));
}

void DataSet::holdRefusedInput(const QObject* source, const QString& message) {
    // Each source holds at most one message. A later hold from the same source replaces it.
    m_refusedInputs.insert(source, message);
}

void DataSet::releaseRefusedInput(const QObject* source) {
    m_refusedInputs.remove(source);
}

void DataSet::forgetRecordChanges() {
    m_buffer.clear();
    m_modified = false;
    m_insertRow = -1;
    // Refused inputs go too, so cancel and close drop them along with the record's changes.
    m_refusedInputs.clear();
}

void DataSet::storeInRecord(int field, const QVariant& stored) {
    // A blank value skips the field check. Whether the field must have a value is checked only at
    // post, by recordProblems.
    const bool blank = !stored.isValid() || stored.isNull();
    if (auto check = m_fieldChecks.constFind(m_fields.at(field).name.toLower());
        check != m_fieldChecks.constEnd() && !blank)
        (*check)(stored);
    m_buffer[field] = stored;
    m_modified = true;
    emit fieldChanged(field);
    emit rowChanged(m_pos);
}

QStringList DataSet::recordProblems() const {
    // Refused inputs come first, then the problems of each field in field order.
    QStringList problems = m_refusedInputs.values();
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        const QVariant& v = m_buffer.value(i);
        // For textual fields an empty string counts as empty, the same as a null value.
        const bool empty = !v.isValid() || v.isNull() || (f.isTextual() && v.toString().isEmpty());
        if (f.required && empty)
            problems << QStringLiteral("Feld „%1“ muss einen Wert haben.").arg(f.name);
        // The length limit applies only to Text fields with a positive size. Example: with size
        // 10, a 12-character text adds a message.
        if (!empty && f.type == FieldType::Text && f.size > 0 && v.toString().size() > f.size)
            problems << QStringLiteral("Feld „%1“: Der Text ist zu lang: höchstens %2 "
                                       "Zeichen erlaubt.")
                            .arg(f.name)
                            .arg(f.size);
    }
    return problems;
}

void DataSet::post() {
    // Posting outside Edit or Insert does nothing.
    if (!isEditing())
        return;
    // All that stands in the way goes into one message.
    if (!m_refusedInputs.isEmpty())
        throw EngineError(recordProblems().join(QLatin1Char('\n')));
    // beforePost runs only when no input is held. It may change values, so the record is checked
    // after it runs.
    if (beforePost)
        beforePost(*this);
    if (const QStringList problems = recordProblems(); !problems.isEmpty())
        throw EngineError(problems.join(QLatin1Char('\n')));
    const bool isNew = m_state == State::Insert;
    // A new record is written at its insert position among the stored rows. An edited one is
    // written at the stored index of its current row.
    const qsizetype target = isNew ? m_insertRow : storedIndex(m_pos);
    const int oldRow = m_pos;
    // If writeRow throws, the state and buffer stay as they were, so the user can correct the
    // record and post again.
    const qsizetype at = writeRow(m_buffer, isNew, target);
    forgetRecordChanges();
    setState(State::Browse);
    if (at < 0) {
        // The record no longer belongs to this view (a link field changed).
        emit rowsReset();
        // The cursor stays at the old position, clamped to the last row, or -1 when nothing is
        // left.
        m_pos = std::min<int>(oldRow, int(rowCount()) - 1);
    } else if (at != oldRow) {
        // The stored position differs, for example when the order puts the record elsewhere. Row
        // order changed, so views are reset. In Browse state stored and visible indexes are the
        // same.
        emit rowsReset();
        m_pos = int(at);
    } else {
        emit rowChanged(m_pos);
    }
    m_eof = m_bof = false;
    emit currentChanged(m_pos);
    notifyDetails();
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel() {
    // Cancelling outside Edit or Insert does nothing.
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    const int removed = m_insertRow;
    // The signal comes before the state leaves Insert, so the count drops between the two signals.
    if (wasInsert)
        emit rowAboutToBeRemoved(removed);
    forgetRecordChanges();
    setState(State::Browse);
    if (wasInsert) {
        emit rowRemoved(removed);
        // The cursor stays at the same position, clamped. Example: dropping a new record at row 3
        // of 3 stored rows leaves the cursor on row 2.
        m_pos = std::min<int>(removed, int(rowCount()) - 1);
        m_eof = rowCount() == 0;
        emit currentChanged(m_pos);
        notifyDetails();
    } else {
        // An edit that is cancelled only redraws the row with its stored values.
        emit rowChanged(m_pos);
    }
}

bool DataSet::differsFromStored() const {
    // A new record always counts as changed. In Browse state nothing differs.
    if (m_state != State::Edit)
        return m_state == State::Insert;
    const Row stored = readRow(storedIndex(m_pos));
    for (int i = 0; i < m_fields.size(); ++i) {
        // Fields are compared by their edit text, so values that edit the same way count as equal.
        if (fieldvalue::editText(m_fields[i], m_buffer.value(i)) !=
            fieldvalue::editText(m_fields[i], stored.value(i)))
            return true;
    }
    return false;
}

void DataSet::checkBrowseMode() {
    // Outside Edit or Insert there is nothing to post or drop.
    if (!isEditing())
        return;
    // Input that was refused is the user's too: it is not dropped unasked.
    if (m_modified || !m_refusedInputs.isEmpty())
        post();
    else
        cancel();
}

void DataSet::deleteRecord() {
    if (!isActive())
        failInactive();
    if (!canModify())
        refuseModification();
    if (m_state == State::Insert) {
        // A pending new record is just dropped, not deleted from storage.
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (rowCount() == 0 || m_pos < 0)
        throw EngineError(
            QStringLiteral("Diese Operation ist bei einer leeren Tabelle nicht möglich."));
    if (beforeDelete)
        beforeDelete(*this);
    const int row = m_pos;
    const qsizetype stored = storedIndex(row);
    // The stored record is deleted before any signal. If this throws, views are unchanged. dropRow
    // runs between the two signals, so the model's count changes inside them.
    removeRow(stored);
    emit rowAboutToBeRemoved(row);
    dropRow(stored);
    emit rowRemoved(row);
    // Example: deleting row 4 of 5 leaves the cursor on row 3. bof is true at row 0 or -1.
    m_pos = std::min<int>(row, int(rowCount()) - 1);
    m_eof = rowCount() == 0;
    m_bof = m_pos <= 0;
    emit currentChanged(m_pos);
    notifyDetails();
    if (afterDelete)
        afterDelete(*this);
}

void DataSet::resetRows(int wantedRow) {
    if (!isActive())
        return;
    // The wanted row is clamped into range. Example: a wanted row of 10 with 4 rows gives row 3,
    // and no rows gives -1.
    m_pos = rowCount() == 0 ? -1 : std::clamp<int>(wantedRow, 0, int(rowCount()) - 1);
    m_eof = rowCount() == 0;
    m_bof = true;
    emit rowsReset();
    emit currentChanged(m_pos);
    notifyDetails();
}

// Links --------------------------------------------------------------------

void DataSet::addDetail(Table* detail) {
    // A detail is added only once.
    if (!m_details.contains(detail))
        m_details.append(detail);
}

void DataSet::removeDetail(Table* detail) {
    m_details.removeAll(detail);
}

void DataSet::notifyDetails() {
    for (Table* detail : std::as_const(m_details))
        detail->masterChanged();
}

void DataSet::checkDetailsBrowseMode() {
    for (Table* detail : std::as_const(m_details)) {
        // Only active details with an active link post or drop their records.
        if (detail->isActive() && detail->isLinkActive())
            detail->checkBrowseMode();
    }
}

} // namespace qv
