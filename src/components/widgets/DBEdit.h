#pragma once

#include <QLineEdit>
#include <QVariant>

namespace qv {

class DataSource;
class FieldDataLink;

// A line edit bound to one field of the current record. Typing writes into
// the record (putting it into edit mode); text is limited to the field's
// size. Input that the field cannot take (a text that is no number) stays
// in the edit and is reported when the edit is left, and the focus comes back
// to it; the record cannot be saved while it is there. Escape first undoes
// the change of this field, a second one drops the record's changes.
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

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeInput();
    // Once the action that left the edit is over: reports the input that
    // could not be taken (unless that action reported it) and takes the
    // focus back for correcting it.
    void returnToRefusedInput(int errorsShownBefore);
    bool fieldChangedSinceEntry() const;
    void undoFieldChange();

    FieldDataLink* m_link;
    QVariant m_entryValue; // the field's value before the user began changing it
};

} // namespace qv
