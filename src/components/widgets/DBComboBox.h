#pragma once

#include <QComboBox>

namespace qv {

class DataSource;
class FieldDataLink;

// A combo box bound to a text field of the current record: the user picks
// one of its items or types a text of his own (limited to the field's
// size); without free text it is a plain drop-down list.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& fieldName);
    FieldDataLink* link() const { return m_link; }
    // Free text on (the default) or off.
    void setFreeText(bool free);

protected:
    // The wheel changes the value only of the box that has the focus; over
    // any other it scrolls what the box sits in.
    void wheelEvent(QWheelEvent* event) override;

private:
    void showValue();
    void takeTypedText(const QString& text);

    FieldDataLink* m_link;
    bool m_showing = false;
};

} // namespace qv
