/*
 * Binds a group of radio buttons to one field through a FieldDataLink. The link's record signals
 * redraw the selection from the field's edit text, and a click writes the value at the button's
 * index back into the record. A button's id in the group equals its index in m_buttons and
 * m_values, and setItems keeps the three in step.
 */
#include "components/widgets/DBRadioGroup.h"

#include "components/widgets/FieldDataLink.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace qv {

DBRadioGroup::DBRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_link(new FieldDataLink(this)), m_group(new QButtonGroup(this)) {
    new QHBoxLayout(this);
    connect(m_link, &FieldDataLink::recordChanged, this, &DBRadioGroup::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, &QWidget::setEnabled);
    // If the write is refused, the link has already shown the error, and the selection is drawn
    // again from the stored value.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // A button beyond the end of m_values writes an empty string, because QList::value gives a
        // default value for an index out of range.
        if (m_link->writeValueShowingErrors(m_values.value(id)))
            return;
        showValue();
    });
    // Stays disabled until the link reports an editable field through editableChanged.
    setEnabled(false);
}

void DBRadioGroup::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBRadioGroup::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values,
                            const QStringList& objectNames) {
    // Deleting the old buttons also takes them out of the group and the layout.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Example: captions {"Ja","Nein"} with no values make the buttons store "Ja" or "Nein"
    // themselves.
    m_values = values.isEmpty() ? captions : values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        if (i < objectNames.size())
            b->setObjectName(objectNames[i]);
        // Id i ties the button to m_values[i], which the idClicked handler reads back.
        m_group->addButton(b, i);
        layout()->addWidget(b);
        m_buttons.append(b);
    }
    showValue();
}

int DBRadioGroup::checkedIndex() const {
    return m_group->checkedId();
}

void DBRadioGroup::showValue() {
    // Gives -1 when the text matches no value, so the loop below leaves every button unchecked.
    const int at = m_values.indexOf(m_link->editText());
    // An exclusive group cannot show "none selected" otherwise.
    m_group->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == at);
    m_group->setExclusive(true);
}

} // namespace qv
