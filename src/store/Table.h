#pragma once

#include "store/DataSet.h"

#include "store/Connection.h"
#include "store/TableFiles.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace qv {

class Connection;

// A table object: one table file of the data folder, opened by folder and
// table name. Every post and every delete is its own transaction. With a
// master link it shows only the rows whose index fields equal the master's
// current values, and follows every move of the master.
class Table : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    Table(const QString& folder, const QString& tableName, QObject* parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name);
    QString filePath() const { return m_filePath; } // while open

    // Fields the owner binds to; opening a table that lacks one fails with
    // "Feld „…“ nicht gefunden."
    void setRequiredFieldNames(const QStringList& names) { m_requiredFieldNames = names; }

    // Order of the rows, and the detail side of a link.
    QStringList indexFieldNames() const { return m_indexFields; }
    void setIndexFieldNames(const QStringList& fields);

    // Master link: rows whose index fields equal the master's `masterFields`.
    void setMasterLink(DataSet* master, const QStringList& masterFields);
    DataSet* master() const { return m_master; }
    // Lifting the link shows all rows (in index order); restoring it follows
    // the master again.
    void setLinkActive(bool active);
    bool isLinkActive() const { return m_master && m_linkActive; }

    // A table shown for reading only (a search result beside the register):
    // its records refuse every change, and controls bound to it show that.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    bool canModify() const override { return !m_readOnly; }

    // Re-reads the rows, staying on the current record when it is still there.
    void refresh();
    // Moves to the first row whose field equals the value; false if none.
    bool locate(const QString& fieldName, const QVariant& value);
    qint64 currentRowId() const;

    // Appends the current record to `target` by field position and deletes it
    // here, in one transaction over both files: afterwards it is either in the
    // target and gone from here, or nothing changed. Runs the delete events.
    void moveCurrentRecordTo(Table& target);

    // Many posts and deletes as one transaction (one disk sync for all of
    // them, as when a whole fleet is entered): begin, then commit; a rollback
    // undoes every change since the begin and reads the rows again.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // Appends many records (stored values by field position, as storedRow
    // gives them) through one statement in one transaction, checked as a
    // post checks them; all of them or, on any error, none (EngineError
    // naming the record). The rows are read anew afterwards. No events run.
    void appendRecords(const QList<Row>& records);

    // Is this file open in a table object of this process?
    static bool isFileOpen(const QString& filePath);

protected:
    void doOpen() override;
    void doClose() override;
    qsizetype storedRowCount() const override { return m_rowIds.size(); }
    Row readRow(qsizetype row) const override;
    qsizetype writeRow(Row& values, bool isNew, qsizetype row) override;
    void removeRow(qsizetype row) override;
    void dropRow(qsizetype row) override;
    void initNewRecord(Row& values) override;

private:
    void bringUpToDate(Connection& connection, const QString& path,
                       tablefiles::Layout& layout) const;
    friend class DataSet;
    friend class BatchMove;
    friend class TableModelAccess;
    void masterChanged();
    void loadRowIds();
    QString filterClause(QVector<QVariant>* binds) const;
    QString orderClause() const;
    QString selectColumns() const;
    Row readRowById(qint64 rowId) const;
    void forgetCachedRow(qint64 rowId) const;
    bool linkValuesDiffer(const Row& values) const;
    int counterField() const; // the autoincrement field, -1 if none
    bool counterIsRowId() const { return m_counterIsRowId; }

    QString m_tableName;
    QString m_filePath;
    QString m_innerName;
    QStringList m_requiredFieldNames;
    bool m_readOnly = false;
    QStringList m_indexFields;
    QVector<int> m_indexFieldPos;
    DataSet* m_master = nullptr;
    QStringList m_masterFields;
    bool m_linkActive = true;
    bool m_counterIsRowId = false;
    QVector<qint64> m_rowIds;
    std::unique_ptr<Connection> m_connection;
    mutable QHash<qint64, Row> m_cache;
    mutable Statement m_readStatement;
    int m_rowIdField = -1;
};

} // namespace qv
