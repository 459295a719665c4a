/*
 * Binds a combo box to one field of the current record through a FieldDataLink, while its items
 * come from one field of every row of a second data set that m_listFollower follows. Changes in
 * the list data set only mark the items stale through m_listDirty, and rebuildIfNeeded reloads
 * them when they are next needed: before the popup opens, before a key is handled, or when a value
 * is shown. showValue selects the item whose text matches the record's edit text. m_showing is set
 * while the box changes its own items or selection, and the activated handler writes nothing while
 * it is set.
 */
#include "components/widgets/DBLookupComboBox.h"

#include "components/widgets/ComboItem.h"
#include "components/widgets/FieldDataLink.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace qv {

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), m_link(new FieldDataLink(this)) {
    setEditable(false);
    connect(m_link, &FieldDataLink::recordChanged, this, &DBLookupComboBox::showValue);
    connect(m_link, &FieldDataLink::editableChanged, this, &QWidget::setEnabled);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Only a user choice is written, and only when the link allows changes; showValue
        // afterwards shows what the record holds after the write, not just the item that was
        // clicked.
        if (!m_showing && m_link->canModify())
            m_link->writeTextShowingErrors(itemText(index));
        showValue();
    });
    // The box starts disabled and is enabled only when the link reports editableChanged.
    setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
}

void DBLookupComboBox::setDataSource(DataSource* source) {
    m_link->setDataSource(source);
}
void DBLookupComboBox::setDataField(const QString& fieldName) {
    m_link->setFieldName(fieldName);
}

void DBLookupComboBox::setListSource(DataSource* source) {
    m_listFollower.setDataSource(source);
}

void DBLookupComboBox::setListField(const QString& fieldName) {
    m_listField = fieldName;
    // A new list field makes the current items stale, and showValue rebuilds them at once.
    m_listDirty = true;
    showValue();
}

void DBLookupComboBox::attachList() {
    if (DataSet* list = m_listFollower.followCurrent()) {
        auto dirty = [this] {
            m_listDirty = true;
        };
        // A list opened, closed or read anew is shown at once; single rows
        // that change are taken in when the list is next looked at.
        auto reread = [this] {
            m_listDirty = true;
            showValue();
        };
        m_listFollower << connect(list, &DataSet::rowsReset, this, reread)
                       << connect(list, &DataSet::activeChanged, this, reread)
                       << connect(list, &DataSet::rowInserted, this, dirty)
                       << connect(list, &DataSet::rowRemoved, this, dirty)
                       << connect(list, &DataSet::rowChanged, this, dirty);
    }
    // This also runs when no list data set is followed, so a removed list source leaves the box
    // with no items.
    m_listDirty = true;
    showValue();
}

QStringList DBLookupComboBox::listValues() {
    QStringList values;
    DataSet* ds = m_listFollower.followed();
    // A missing or inactive list data set, or an unknown field, gives an empty list rather than an
    // error.
    if (!ds || !ds->isActive())
        return values;
    const int f = ds->fieldIndex(m_listField);
    if (f < 0)
        return values;
    const int count = ds->recordCount();
    values.reserve(count);
    for (int row = 0; row < count; ++row)
        values.append(ds->editTextAt(row, f));
    return values;
}

void DBLookupComboBox::rebuildIfNeeded() {
    if (!m_listDirty)
        return;
    // The flag is cleared before the rebuild, so the showValue call at the end takes its normal
    // path instead of calling back into this method.
    m_listDirty = false;
    m_showing = true;
    clear();
    addItems(listValues());
    m_showing = false;
    showValue();
}

QString DBLookupComboBox::shownText() const {
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void DBLookupComboBox::showValue() {
    // rebuildIfNeeded ends with showValue, so returning here avoids showing the value twice.
    if (m_listDirty) {
        rebuildIfNeeded();
        return;
    }
    const QString value = m_link->editText();
    m_showing = true;
    // The match is exact and case-sensitive. at is -1 when the list lacks the stored value, and
    // showItem still receives the value itself.
    const int at = findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    showItem(this, at, value);
    m_showing = false;
}

void DBLookupComboBox::showPopup() {
    rebuildIfNeeded();
    QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    rebuildIfNeeded();
    // Delete and Backspace store an empty text and are not passed on to QComboBox.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        m_link->canModify()) {
        m_link->writeTextShowingErrors(QString());
        showValue();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // An ignored wheel event goes on to the parent, which can then scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace qv
