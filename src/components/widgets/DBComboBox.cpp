/*
 * Binds a combo box to a text field through a field data link. Record changes call showValue,
 * which fills the editor or, for a fixed list, picks the matching item or shows a placeholder.
 * Typed text and picked items are written back while the link can modify; m_showing marks updates
 * made by showValue itself.
 */
#include "components/widgets/DBComboBox.h"

#include "components/widgets/ComboItem.h"
#include "components/widgets/FieldDataLink.h"
#include "store/FieldDef.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace qv {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(new FieldDataLink(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldDataLink::recordChanged, this, &DBComboBox::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, &QWidget::setEnabled);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::takeTypedText);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The m_showing guard keeps an item chosen inside showValue from being written back as the
        // user's choice.
        if (!m_showing && m_link->canModify())
            m_link->writeTextShowingErrors(itemText(index));
    });
    setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
}

void DBComboBox::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBComboBox::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

void DBComboBox::setFreeText(bool free) {
    // Turning editing back on can give the box a new line edit, so its typing is connected again;
    // UniqueConnection keeps a kept line edit from getting two connections.
    setEditable(free);
    if (free)
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::takeTypedText,
                Qt::UniqueConnection);
    showValue();
}

void DBComboBox::takeTypedText(const QString& text) {
    if (m_link->canModify())
        m_link->writeTextShowingErrors(text);
}

void DBComboBox::showValue() {
    const QString shown = m_link->editText();
    m_showing = true;
    if (isEditable()) {
        const FieldDef* f = m_link->field();
        // A text field with a positive size limits typing; any other field allows 32767
        // characters.
        lineEdit()->setMaxLength(f && f->type == FieldType::Text && f->size > 0 ? f->size : 32767);
        if (currentText() != shown)
            setEditText(shown);
    } else {
        // A drop-down list: a stored value that is none of its items shows
        // as a placeholder.
        const int at = findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
        showItem(this, at, shown);
    }
    m_showing = false;
}

void DBComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace qv
