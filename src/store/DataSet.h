#pragma once

#include "store/FieldDef.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace qv {

class Table;

using Row = QVector<QVariant>; // stored values, one per field

// A cursor over rows with named fields: the common part of table and query
// objects. Navigation follows the classic rules: `eof()` turns true when
// `next()` is called on the last row (or the set is empty), `last()` sets it,
// `first()` clears it unless the set is empty.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // The data folder the object works in.
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Fields
    const FieldList& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;   // -1 when unknown
    int requireField(const QString& name) const; // throws EngineError when unknown
    const FieldDef& field(int index) const { return m_fields.at(index); }
    bool isFieldVisible(int index) const;
    void setFieldVisible(const QString& name, bool visible);
    void setAllFieldsVisible(bool visible);
    QList<int> visibleFields() const;

    // Navigation
    int recordCount() const { return int(rowCount()); }
    bool isEmpty() const { return rowCount() == 0; }
    int recNo() const { // current row, -1 when there is none
        settleFirstRow();
        return m_pos;
    }
    bool eof() const {
        settleFirstRow();
        return m_eof;
    }
    bool bof() const { return m_bof; }
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);

    // The current record
    QVariant storedValue(int field) const;
    QVariant value(const QString& name) const;
    QString asString(const QString& name) const;
    double asFloat(const QString& name) const;
    qint64 asInteger(const QString& name) const;
    bool asBoolean(const QString& name) const;
    QDate asDate(const QString& name) const;
    QString displayText(int field) const;

    // Any row, without moving (grids, reports)
    QVariant storedValueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    QString editTextAt(int row, int field) const;
    Row storedRow(int row) const; // the stored values of a row, as the table holds them

    // Rows read so far: a query reads its result as it is asked for, so a
    // grid shows the first rows of a million at once.
    virtual int fetchedRecordCount() const { return recordCount(); }
    virtual bool canFetchMore() const { return false; }
    virtual void fetchMore(int rows) { Q_UNUSED(rows) }

    // Editing
    virtual bool canModify() const { return false; }
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void deleteRecord();
    // Post a pending change, or drop a new record that was left untouched.
    void checkBrowseMode();
    bool isModified() const { return m_modified; }
    // Whether the record being edited differs from the stored one (a new
    // record always counts as changed).
    bool differsFromStored() const;
    void setValue(const QString& name, const QVariant& value);
    void setValue(int field, const QVariant& value);
    void setText(int field, const QString& text); // parses German formats

    // Input that a control could not take into the record (a text that is no
    // number): while any is held, the record is neither saved nor dropped by
    // leaving it, and saving reports it. Cancel drops it with the record's
    // changes.
    void holdRefusedInput(const QObject* source, const QString& message);
    void releaseRefusedInput(const QObject* source);
    QStringList refusedInputs() const { return m_refusedInputs.values(); }

    // A check a field's value must pass before it is put into the record;
    // throws EngineError when the value is refused.
    using FieldCheck = std::function<void(const QVariant& stored)>;
    void setFieldCheck(const QString& name, FieldCheck check);

    // Events the owner handles; a before-handler stops the operation by throwing
    // Abort (silently) or EngineError (with its message).
    Handler beforePost, afterPost, beforeDelete, afterDelete, onNewRecord, afterScroll;

signals:
    void activeChanged(bool active);
    void stateChanged();
    // The whole row set changed (open, close, a new filter, a re-read).
    void rowsReset();
    // A row appears (a new record being entered) or goes; "about to" comes
    // before the row count changes, the other after.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // More rows were read: the fetched count is now `count`.
    void rowsFetched(int count);
    void rowChanged(int row);
    void currentChanged(int row);
    void fieldChanged(int field);

protected:
    // What a concrete data set provides.
    virtual void doOpen() = 0; // sets the fields and loads the rows
    virtual void doClose() = 0;
    virtual qsizetype storedRowCount() const = 0; // all rows (a query reads them all)
    // Whether the stored row exists; a query reads on only as far as needed.
    virtual bool hasStoredRow(qsizetype row) const { return row < storedRowCount(); }
    // Whether open may leave the first row unread until someone looks: a
    // query whose rows are not yet asked for then costs nothing to open.
    virtual bool defersFirstRow() const { return false; }
    virtual Row readRow(qsizetype row) const = 0;
    virtual QVariant readValue(qsizetype row, int field) const { return readRow(row).value(field); }
    // Saves a record (new: `row` is where it was inserted among the stored
    // rows) and returns the stored row it is at now, -1 when it left the set.
    virtual qsizetype writeRow(Row& values, bool isNew, qsizetype row);
    virtual void removeRow(qsizetype row); // deletes the stored record
    virtual void dropRow(qsizetype row);   // forgets it in the row list
    virtual void initNewRecord(Row& values) { Q_UNUSED(values) }
    virtual void afterRowsChanged() {}

    void setFields(const FieldList& fields);
    void resetRows(int wantedRow = 0); // after the stored rows changed wholesale
    [[noreturn]] void refuseModification() const;
    [[noreturn]] void failInactive() const;

    // Details linked to this data set (tables with a master link).
    friend class Table;
    void addDetail(Table* detail);
    void removeDetail(Table* detail);
    void notifyDetails();
    void checkDetailsBrowseMode();

    qsizetype rowCount() const;                 // stored rows, plus the pending new one
    bool hasRow(qsizetype row) const;           // without reading more rows than needed
    qsizetype storedIndex(qsizetype row) const; // visible row -> stored row (-1: the new one)

    QString m_folder;
    FieldList m_fields;
    QVector<bool> m_visible;
    State m_state = State::Inactive;
    mutable int m_pos = -1;
    mutable bool m_eof = true;
    mutable bool m_firstRowPending = false; // open left eof() to the first look
    bool m_bof = true;
    bool m_modified = false;
    Row m_buffer;         // the record being edited or inserted
    int m_insertRow = -1; // where the pending new record shows
    QList<Table*> m_details;
    QMap<const QObject*, QString> m_refusedInputs;
    QHash<QString, FieldCheck> m_fieldChecks;  // by lower-case field name
    mutable QHash<QString, int> m_fieldByName; // lookups by name, filled as asked

private:
    void settleFirstRow() const {
        if (m_firstRowPending) {
            m_firstRowPending = false;
            m_eof = !hasRow(0);
            m_pos = m_eof ? -1 : 0;
        }
    }
    void setState(State state);
    void moveCursor(int row);
    void leaveRecordForMove();
    // The definition of a field the record being edited may be given a value
    // in; throws EngineError otherwise.
    const FieldDef& writableField(int field) const;
    // Puts a value already in its stored form into the record being edited.
    void storeInRecord(int field, const QVariant& stored);
    // Every reason why the record cannot be saved as it stands.
    QStringList recordProblems() const;
    void forgetRecordChanges();
    void startNewRecord(int row);
};

} // namespace qv
