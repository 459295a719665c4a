#pragma once

#include <QLineEdit>

namespace qv {

class DataSource;
class FieldDataLink;

// A line edit bound to one field of the current record. Typing writes into
// the record (putting it into edit mode); text is limited to the field's
// size. Input that the field cannot take (a text that is no number) stays
// in the edit and is reported when the edit is left; the record cannot be
// saved through a navigator while it is there.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    FieldDataLink* link() const { return m_link; }

protected:
    // The text as it goes into the record.
    virtual QString inputText() const { return text(); }
    // The text the field's stored value shows as.
    virtual void showValue();
    // Checks `text` before it is written; throws EngineError when the field
    // cannot take it.
    virtual void checkInput(const QString& text) const;

    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeInput();
    void reportPendingInput();

    FieldDataLink* m_link;
    bool m_errorShown = false;
};

} // namespace qv
