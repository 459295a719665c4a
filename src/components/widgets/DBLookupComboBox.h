#pragma once

#include "components/DataSourceFollower.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QComboBox>

namespace qv {

class DataSet;
class DataSource;
class FieldDataLink;

// A drop-down list bound to a field of the current record whose choices are
// the values of one field over all rows of another data set (the list
// source), in that data set's order, empty values and repeats included. The
// chosen text is stored in the record. A stored value that the list lacks is
// still shown. Delete or Backspace empties the field.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& fieldName);
    FieldDataLink* link() const { return m_link; }

    void setListSource(DataSource* source);
    void setListField(const QString& fieldName);

    // The choices as the list source holds them now.
    QStringList listValues();
    // The text the box shows for the current record.
    QString shownText() const;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The wheel changes the value only of the box that has the focus; over
    // any other it scrolls what the box sits in.
    void wheelEvent(QWheelEvent* event) override;

private:
    void attachList();
    void rebuildIfNeeded();
    void showValue();

    FieldDataLink* m_link;
    DataSourceFollower m_listFollower{this, [this] {
                                          attachList();
                                      }};
    QString m_listField;
    bool m_listDirty = true;
    bool m_showing = false;
};

} // namespace qv
