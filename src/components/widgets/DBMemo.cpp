/*
 * Binds a plain-text editor to one field of the current record through a FieldDataLink. showValue
 * copies the record's text into the editor under m_showing, and takeInput writes every change the
 * user makes straight back to the record. m_entryValue holds the field's stored value, taken each
 * time the link reports recordReplaced, so that Escape can restore it.
 */
#include "components/widgets/DBMemo.h"

#include "components/widgets/FieldDataLink.h"
#include "store/DataSet.h"
#include "store/FieldDef.h"
#include "store/FieldValue.h"

#include <QKeyEvent>

namespace qv {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this)) {
    setTabChangesFocus(true);
    connect(m_link, &FieldDataLink::recordChanged, this, &DBMemo::showValue);
    connect(m_link, &FieldDataLink::recordReplaced, this,
            [this] { m_entryValue = m_link->storedValue(); });
    connect(m_link, &FieldDataLink::editableChanged, this,
            [this](bool editable) { setReadOnly(!editable); });
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::takeInput);
    setReadOnly(true);
}

void DBMemo::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBMemo::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

void DBMemo::showValue() {
    const QString shown = m_link->editText();
    // Equal text is not set again, which keeps the cursor in place when the record echoes back the
    // user's own input.
    if (toPlainText() == shown)
        return;
    m_showing = true;
    setPlainText(shown);
    m_showing = false;
}

void DBMemo::takeInput() {
    if (m_showing || isReadOnly() || !m_link->canModify())
        return;
    QString text = toPlainText();
    // A memo over a text field keeps to the field's size.
    const FieldDef* f = m_link->field();
    // With a size of 10, pasting 12 characters keeps the first 10 and resets the editor with the
    // cursor at the end.
    if (f && f->type == FieldType::Text && f->size > 0 && text.size() > f->size) {
        text.truncate(f->size);
        m_showing = true;
        setPlainText(text);
        moveCursor(QTextCursor::End);
        m_showing = false;
    }
    m_link->writeTextShowingErrors(text);
}

void DBMemo::keyPressEvent(QKeyEvent* event) {
    DataSet* ds = m_link->dataSet();
    if (event->key() == Qt::Key_Escape && ds && ds->isEditing()) {
        const FieldDef* f = m_link->field();
        const QString entryText = f ? fieldvalue::editText(*f, m_entryValue) : QString();
        // The first Escape writes the entry text back, and it cancels the record only if nothing
        // then differs from the stored values. When the field already holds its entry text, Escape
        // cancels the whole record. Without a field, f is null, so the else branch cancels.
        if (f && m_link->editText() != entryText) {
            m_link->writeTextShowingErrors(entryText);
            if (!ds->differsFromStored())
                ds->cancel();
            showValue();
        } else {
            ds->cancel();
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace qv
