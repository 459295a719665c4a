/*
 * Connects one control to a named field of the data set its data source follows. attach()
 * subscribes to the data set's signals and turns them into recordChanged and recordReplaced.
 * Writes go through editRecord, which sets m_writing so that the echo of the link's own write is
 * not passed back to the control. An input the control could not take is held as a pending error
 * both here and on the data set; it is cleared when a write succeeds or the record is shown
 * afresh.
 */
#include "components/widgets/FieldDataLink.h"

#include "components/widgets/InputErrorReport.h"
#include "store/DataSet.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"

#include <QWidget>

namespace qv {

FieldDataLink::FieldDataLink(QWidget* control) : QObject(control), m_control(control) {
}

FieldDataLink::~FieldDataLink() {
    // Releases the hold on the data set, so it keeps no entry for a link that no longer exists.
    clearPendingError();
}

void FieldDataLink::setDataSource(DataSource* source) {
    // Returns early for the source that is already followed.
    if (m_follower.dataSource() == source)
        return;
    m_follower.setDataSource(source);
}

void FieldDataLink::setFieldName(const QString& name) {
    m_fieldName = name;
    // Shows the record again for the new field, which also drops any pending input of the old one.
    notifyRecordChanged();
}

DataSet* FieldDataLink::dataSet() const {
    return m_follower.dataSet();
}

const FieldDef* FieldDataLink::field() const {
    DataSet* ds = dataSet();
    if (!ds || !ds->isActive())
        return nullptr;
    const int i = ds->fieldIndex(m_fieldName);
    // A negative index means the data set has no field of that name.
    return i < 0 ? nullptr : &ds->field(i);
}

bool FieldDataLink::canModify() const {
    const FieldDef* f = field();
    // Auto-increment fields are never writable through a control.
    return f && f->type != FieldType::AutoInc && dataSet()->canModify();
}

QVariant FieldDataLink::storedValue() const {
    DataSet* ds = dataSet();
    // A non-null field() also means that ds exists and is open; a recNo() below zero means there
    // is no current record.
    if (!field() || ds->recNo() < 0)
        return {};
    return ds->storedValue(ds->fieldIndex(m_fieldName));
}

QString FieldDataLink::editText() const {
    const FieldDef* f = field();
    return f ? fieldvalue::editText(*f, storedValue()) : QString();
}

bool FieldDataLink::asBoolean() const {
    return fieldvalue::asBoolean(storedValue());
}

void FieldDataLink::editRecord(const std::function<void(DataSet&)>& write) {
    DataSet* ds = dataSet();
    if (!ds || !field())
        throw EngineError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(m_fieldName));
    // What the data set reports of this write is no change by other means.
    m_writing = true;
    // The flag is reset on both the normal and the throwing path, so a refused edit does not leave
    // the link ignoring later record signals.
    try {
        ds->edit();
        if (write)
            write(*ds);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

void FieldDataLink::writeText(const QString& text) {
    editRecord([&](DataSet& ds) { ds.setText(ds.requireField(m_fieldName), text); });
    // Reached only when the write succeeded; the input that was held back is now in the record.
    clearPendingError();
}

void FieldDataLink::beginEdit() {
    editRecord({});
}

void FieldDataLink::writeValue(const QVariant& value) {
    editRecord([&](DataSet& ds) { ds.setValue(m_fieldName, value); });
    clearPendingError();
}

bool FieldDataLink::showingErrors(const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const EngineError& e) {
        // The message goes to the control's window.
        inputerror::show(e.message(), m_control->window());
    } catch (const Abort&) {
    }
    // Abort is swallowed without a message. Both kinds of failure reach this line, which redraws
    // the control from the record and so also clears any pending error.
    notifyRecordChanged();
    return false;
}

bool FieldDataLink::writeTextShowingErrors(const QString& text) {
    return showingErrors([&] { writeText(text); });
}

bool FieldDataLink::writeValueShowingErrors(const QVariant& value) {
    return showingErrors([&] { writeValue(value); });
}

void FieldDataLink::setPendingError(const QString& message) {
    // Releases any earlier hold, possibly on another data set, before taking the new one.
    clearPendingError();
    m_pendingError = message;
    // Kept as a QPointer, so a later clear skips a data set that has since been destroyed.
    m_heldOn = dataSet();
    if (m_heldOn)
        m_heldOn->holdRefusedInput(this, message);
}

void FieldDataLink::clearPendingError() {
    m_pendingError.clear();
    if (m_heldOn)
        m_heldOn->releaseRefusedInput(this);
    m_heldOn = nullptr;
}

void FieldDataLink::updateRecord(DataSet* dataSet) {
    if (!dataSet)
        return;
    // Example: two refused inputs give one EngineError whose message has two lines, one per input.
    if (const QStringList refused = dataSet->refusedInputs(); !refused.isEmpty())
        throw EngineError(refused.join(QLatin1Char('\n')));
}

void FieldDataLink::attach() {
    if (DataSet* ds = m_follower.followCurrent()) {
        auto replaced = [this] {
            notifyRecordReplaced();
        };
        // Each of these signals means the control now shows another record or a changed state, so
        // the edit in progress is over.
        m_follower << connect(ds, &DataSet::rowsReset, this, replaced)
                   << connect(ds, &DataSet::activeChanged, this, replaced)
                   << connect(ds, &DataSet::currentChanged, this, replaced)
                   << connect(ds, &DataSet::stateChanged, this,
                              [this] {
                                  // Saved or dropped: show the record as it stands.
                                  DataSet* followed = m_follower.followed();
                                  // Edit and insert states are ignored; only a return to Browse
                                  // counts as saved or dropped.
                                  if (followed && followed->state() == DataSet::State::Browse)
                                      notifyRecordReplaced();
                              })
                   << connect(ds, &DataSet::rowChanged, this, [this](int row) {
                          // Another control wrote into this record: an input of
                          // this one that is still pending stays as typed.
                          DataSet* followed = m_follower.followed();
                          // Changes to rows other than the current one are ignored.
                          if (followed && row == followed->recNo() && m_pendingError.isEmpty())
                              notifyRecordChanged();
                      });
    }
    // Also runs when no data set is followed, so the control is cleared and editableChanged(false)
    // disables it.
    notifyRecordReplaced();
}

void FieldDataLink::notifyRecordReplaced() {
    // Suppressed while the link's own write runs, so the control is not redrawn under the user's
    // typing.
    if (m_writing)
        return;
    notifyRecordChanged();
    emit recordReplaced();
}

void FieldDataLink::notifyRecordChanged() {
    if (m_writing)
        return;
    // What the control showed of the old record is no longer pending.
    clearPendingError();
    emit recordChanged();
    // Sent with every change, so the control's enabled state follows both the field and the data
    // set.
    emit editableChanged(canModify());
}

} // namespace qv
