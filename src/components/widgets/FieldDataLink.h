#pragma once

#include "components/DataSourceFollower.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace qv {

class DataSet;
class DataSource;
struct FieldDef;

// The bond between one data-aware control and one field of the record its
// data source currently shows. The control reads the field when the record
// moves or changes, and writes into it when the user edits (which puts the
// data set into edit mode). The link follows a data source that is pointed
// at another data set.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QWidget* control);
    ~FieldDataLink() override;

    DataSource* dataSource() const { return m_follower.dataSource(); }
    void setDataSource(DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    DataSet* dataSet() const;
    // The field's definition, null when the data set is closed or lacks it.
    const FieldDef* field() const;
    // The data set is open, has the field and lets its records be changed.
    bool canModify() const;

    // The stored value and its texts in the current record (empty when there
    // is no record).
    QVariant storedValue() const;
    QString editText() const;
    bool asBoolean() const;

    // Write into the current record, putting the data set into edit mode
    // first. Throw EngineError when the data set refuses.
    void writeText(const QString& text);
    // Puts the data set into edit mode without writing (the control keeps
    // what it shows).
    void beginEdit();
    void writeValue(const QVariant& value);

    // Writes what the user typed; an error is shown through the dialog
    // service and the control shows the record again. True when written.
    bool writeTextShowingErrors(const QString& text);
    bool writeValueShowingErrors(const QVariant& value);

    // A control whose input could not be taken into the record (a text that
    // is no number, an incomplete date) marks it here; updateRecord() then
    // refuses to let the record be saved as if the input had been taken.
    // The data set holds it too, so that no way of leaving the record saves
    // it without the input.
    void setPendingError(const QString& message);
    void clearPendingError();
    QString pendingError() const { return m_pendingError; }

    // Before a record of `dataSet` is saved by a command (the navigator's
    // save button): throws EngineError naming, in one message, every input
    // of a control bound to it that could not be taken.
    static void updateRecord(DataSet* dataSet);

signals:
    // The control should show the record again: the data set was switched,
    // opened or closed, moved, or the field changed by other means.
    void recordChanged();
    // The control shows another record, or the record as it stands after it
    // was saved or dropped: what the user changed in the field so far is over.
    void recordReplaced();
    // Whether the control may be edited changed.
    void editableChanged(bool editable);

private:
    // Follows the data set the source points at now and shows its record.
    void attach();
    // Puts the data set into edit mode and runs `write` (may be empty); throws
    // EngineError when the field is missing or the data set refuses.
    void editRecord(const std::function<void(DataSet&)>& write);
    // Runs `write`; an error is shown and the control shows the record again.
    bool showingErrors(const std::function<void()>& write);
    void notifyRecordChanged();
    void notifyRecordReplaced();

    QWidget* m_control;
    DataSourceFollower m_follower{this, [this] {
                                      attach();
                                  }};
    QString m_fieldName;
    QString m_pendingError;
    QPointer<DataSet> m_heldOn; // the data set that holds the pending input
    bool m_writing = false;
};

} // namespace qv
