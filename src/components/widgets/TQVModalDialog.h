#pragma once

#include <QDialog>

class QPushButton;

namespace qv {

class DataSource;
class DBGrid;
class GradientCaption;
class Table;
class TQVComponent;

// The list editor's dialog: an editable grid over the table, without title
// row and row indicator, that asks before it deletes a row. "OK" saves the
// pending change (an error is shown and the dialog stays open); "Cancel"
// drops it. Showing one list, its caption names the list, and deleting an
// entry empties only that list's cell and closes the list's gap.
class TQVModalDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog works on `table` (opened by the caller).
    TQVModalDialog(Table* table, const TQVComponent& owner, QWidget* parent = nullptr);

    GradientCaption* Caption = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;

    void reject() override;

private:
    void okClick();
    void removeListEntry();
    static bool rowIsEmpty(const Table& table, int row);

    Table* m_table;
    DataSource* m_source;
    int m_listField = -1; // the one list shown, -1 when all columns show
};

} // namespace qv
