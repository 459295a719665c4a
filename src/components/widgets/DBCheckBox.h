#pragma once

#include <QCheckBox>

namespace qv {

class DataSource;
class FieldDataLink;

// A check box bound to a logical field of the current record.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& fieldName);
    FieldDataLink* link() const { return m_link; }

private:
    FieldDataLink* m_link;
};

} // namespace qv
