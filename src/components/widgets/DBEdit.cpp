#include "components/widgets/DBEdit.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/FieldDataLink.h"
#include "store/DataSet.h"
#include "store/EngineError.h"
#include "store/FieldValue.h"

#include <QKeyEvent>

namespace qv {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldDataLink(this)) {
    connect(m_link, &FieldDataLink::recordChanged, this, [this] {
        m_errorShown = false;
        showValue();
    });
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
    m_errorShown = false;
    try {
        checkInput(input);
    } catch (const EngineError& e) {
        // Not yet a value the field takes (a number or a date half typed):
        // the record is being changed, the input waits.
        try {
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
    const int cursor = cursorPosition();
    if (m_link->writeTextShowingErrors(input))
        setCursorPosition(cursor);
}

void DBEdit::reportPendingInput() {
    if (m_link->pendingError().isEmpty() || m_errorShown)
        return;
    m_errorShown = true;
    DialogService::instance().error(m_link->pendingError(), window());
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    reportPendingInput();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    // Escape drops the change of the record, as in the grids.
    if (event->key() == Qt::Key_Escape && m_link->dataSet() && m_link->dataSet()->isEditing()) {
        m_link->dataSet()->cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qv
