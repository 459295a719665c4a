#pragma once

#include "components/DataSourceFollower.h"
#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QFlags>
#include <QMap>
#include <QWidget>

class QToolButton;

namespace qv {

class DataSet;
class DataSource;

// A row of buttons that move through the records of a data source and
// insert, delete, save or drop a record. Deleting asks nothing here: a
// table that wants a question asks it in its before-delete event. Errors of
// the table engine are shown through the dialog service.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x01,
        Prior = 0x02,
        Next = 0x04,
        Last = 0x08,
        Insert = 0x10,
        Delete = 0x20,
        Post = 0x40,
        Cancel = 0x80,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons AllButtons{0xff};

    explicit DBNavigator(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_follower.dataSource(); }
    void setDataSource(DataSource* source);

    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return m_visible; }
    // The button's widget; its objectName is "NB" + the button's name
    // ("NBFirst", "NBPost", ...).
    QToolButton* button(Button which) const { return m_buttons.value(which); }

    // Runs a button's action as a click does.
    void clickButton(Button which);

signals:
    void buttonClicked(qv::DBNavigator::Button which);

private:
    void attachDataSet();
    void updateButtons();
    DataSet* dataSet() const;

    DataSourceFollower m_follower{this, [this] {
                                      attachDataSet();
                                  }};
    QMap<Button, QToolButton*> m_buttons;
    Buttons m_visible = AllButtons;
};

} // namespace qv

Q_DECLARE_OPERATORS_FOR_FLAGS(qv::DBNavigator::Buttons)
