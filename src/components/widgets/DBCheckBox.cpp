/*
 * Binds a check box to a record field through a field data link: record changes set the tick, the
 * link's editability enables the box, and clicks write the new state back.
 */
#include "components/widgets/DBCheckBox.h"

#include "components/widgets/FieldDataLink.h"

namespace qv {

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_link(new FieldDataLink(this)) {
    connect(m_link, &FieldDataLink::recordChanged, this,
            [this] { setChecked(m_link->asBoolean()); });
    connect(m_link, &FieldDataLink::editableChanged, this, &QWidget::setEnabled);
    connect(this, &QCheckBox::clicked, this,
            [this](bool checked) { m_link->writeValueShowingErrors(checked); });
    // Stays disabled until the link reports the field editable.
    setEnabled(false);
}

void DBCheckBox::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBCheckBox::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

} // namespace qv
