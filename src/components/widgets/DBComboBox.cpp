#include "components/widgets/DBComboBox.h"

#include "components/widgets/FieldDataLink.h"
#include "store/FieldDef.h"

#include <QLineEdit>

namespace qv {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link(new FieldDataLink(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldDataLink::recordChanged, this, &DBComboBox::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, [this](bool editable) {
        lineEdit()->setReadOnly(!editable);
        setEnabled(editable);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_link->canModify())
            m_link->writeTextShowingErrors(text);
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && m_link->canModify())
            m_link->writeTextShowingErrors(itemText(index));
    });
    setEnabled(false);
}

void DBComboBox::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBComboBox::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

void DBComboBox::showValue() {
    const FieldDef* f = m_link->field();
    lineEdit()->setMaxLength(f && f->type == FieldType::Text && f->size > 0 ? f->size : 32767);
    const QString shown = m_link->editText();
    if (currentText() == shown)
        return;
    m_showing = true;
    setEditText(shown);
    m_showing = false;
}

} // namespace qv
