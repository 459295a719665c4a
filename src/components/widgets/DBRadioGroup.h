#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace qv {

class DataSource;
class FieldDataLink;

// Option buttons bound to a text field of the current record: each button
// stands for one value; choosing it stores that value. A stored value that
// no button stands for leaves every button unselected.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString& title = {}, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& fieldName);
    FieldDataLink* link() const { return m_link; }

    // One button per caption; `values` (default: the captions) are what is
    // stored; `objectNames` name the buttons.
    void setItems(const QStringList& captions, const QStringList& values = {},
                  const QStringList& objectNames = {});
    QRadioButton* button(int index) const { return m_buttons.value(index); }
    int checkedIndex() const;

private:
    void showValue();

    FieldDataLink* m_link;
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
    QStringList m_values;
};

} // namespace qv
