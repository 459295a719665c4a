/*
 * Binds a line edit to a record field through a field data link. Each keystroke runs takeInput:
 * valid text is written at once, invalid text puts the record into edit mode and is held as the
 * link's pending error. Leaving with a pending error defers a report and a return of focus until
 * the leaving action ends. m_entryValue keeps the value from before the change, for Escape.
 */
#include "components/widgets/DBEdit.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/FieldDataLink.h"
#include "components/widgets/InputErrorReport.h"
#include "store/DataSet.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"

#include <QApplication>
#include <QKeyEvent>

namespace qv {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this)) {
    connect(m_link, &FieldDataLink::recordChanged, this, &DBEdit::showValue);
    // A new record resets the entry value, so Escape undoes toward that record's value.
    connect(m_link, &FieldDataLink::recordReplaced, this,
            [this] { m_entryValue = m_link->storedValue(); });
    connect(m_link, &FieldDataLink::editableChanged, this,
            [this](bool editable) { setReadOnly(!editable); });
    connect(this, &QLineEdit::textEdited, this, &DBEdit::takeInput);
    setReadOnly(true);
}

void DBEdit::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
DataSource* DBEdit::dataSource() const {
    return m_link->dataSource();
}
void DBEdit::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}
QString DBEdit::dataField() const {
    return m_link->fieldName();
}

void DBEdit::showValue() {
    const FieldDef* f = m_link->field();
    setMaxLength(f && f->type == FieldType::Text && f->size > 0 ? f->size : 32767);
    const QString shown = m_link->editText();
    // Setting the text only when it differs keeps the cursor where the user is typing.
    if (text() != shown)
        setText(shown);
}

void DBEdit::checkInput(const QString& text) const {
    if (const FieldDef* f = m_link->field())
        fieldvalue::parseText(*f, text);
}

void DBEdit::takeInput() {
    if (!m_link->canModify())
        return;
    const QString input = inputText();
    try {
        checkInput(input);
    } catch (const EngineError& e) {
        // Not yet a value the field takes (a number or a date half typed):
        // the record is being changed, the input waits.
        try {
            // If the record cannot enter edit mode, the message is shown and the stored value
            // comes back; an Abort brings it back silently.
            m_link->beginEdit();
            m_link->setPendingError(e.message());
        } catch (const EngineError& refused) {
            DialogService::instance().error(refused.message(), window());
            showValue();
        } catch (const Abort&) {
            showValue();
        }
        return;
    }
    // A successful write can redraw the text; the cursor is put back where the user typed.
    const int cursor = cursorPosition();
    if (m_link->writeTextShowingErrors(input))
        setCursorPosition(cursor);
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // While the record is being edited the earlier entry value stays, so Escape still undoes back
    // to the value from before the edit began.
    if (!m_link->dataSet() || !m_link->dataSet()->isEditing())
        m_entryValue = m_link->storedValue();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A message box or another program taking the focus is no leaving.
    const bool left = event->reason() != Qt::ActiveWindowFocusReason &&
                      event->reason() != Qt::PopupFocusReason && !QApplication::activeModalWidget();
    if (!left || m_link->pendingError().isEmpty())
        return;
    // The count taken now lets the deferred call see whether the leaving action reported an error
    // itself.
    const int shownBefore = inputerror::shownCount();
    inputerror::whenActionIsOver(this, [this, shownBefore] { returnToRefusedInput(shownBefore); });
}

void DBEdit::returnToRefusedInput(int errorsShownBefore) {
    if (m_link->pendingError().isEmpty())
        return;
    if (inputerror::shownCount() == errorsShownBefore)
        inputerror::show(m_link->pendingError(), window());
    // The focus returns only if the edit is still visible and its input is still refused after the
    // report.
    if (isVisible() && !m_link->pendingError().isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

bool DBEdit::fieldChangedSinceEntry() const {
    const FieldDef* f = m_link->field();
    // A pending refused input counts as a change even when the text equals the entry value.
    return !m_link->pendingError().isEmpty() ||
           (f && m_link->editText() != fieldvalue::editText(*f, m_entryValue));
}

void DBEdit::undoFieldChange() {
    // The pending error goes first so the entry text is written as ordinary input.
    m_link->clearPendingError();
    if (const FieldDef* f = m_link->field())
        m_link->writeTextShowingErrors(fieldvalue::editText(*f, m_entryValue));
    // With this field undone the record may be as stored: nothing is left to drop.
    if (DataSet* ds = m_link->dataSet(); ds && !ds->differsFromStored())
        ds->cancel();
    showValue();
    selectAll();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    // Escape undoes the change of this field; on an unchanged field it drops
    // the changes of the record, as in the grids.
    DataSet* ds = m_link->dataSet();
    if (event->key() == Qt::Key_Escape && ds && ds->isEditing()) {
        if (fieldChangedSinceEntry())
            undoFieldChange();
        else
            ds->cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qv
