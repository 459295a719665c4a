#pragma once

#include <QDialog>

class QPushButton;

namespace qv {

class DataSource;
class DBGrid;
class Table;

// The user administration: a grid over the user table with a button
// "Bestätigen". Created at start-up; no enabled command shows it.
class TSysopForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysopForm(Table* users, QWidget* parent = nullptr);

    DBGrid* DBGSysop = nullptr;
    QPushButton* BBestaetigen = nullptr;

private:
    DataSource* m_users;
};

} // namespace qv
