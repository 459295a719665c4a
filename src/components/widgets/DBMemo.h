#pragma once

#include <QPlainTextEdit>
#include <QVariant>

namespace qv {

class DataSource;
class FieldDataLink;

// A multi-line text bound to a memo (or text) field of the current record.
// Escape first undoes the change of this field, a second one drops the
// record's changes.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& fieldName);
    FieldDataLink* link() const { return m_link; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue();
    void takeInput();

    FieldDataLink* m_link;
    QVariant m_entryValue; // the field's value before the user began changing it
    bool m_showing = false;
};

} // namespace qv
