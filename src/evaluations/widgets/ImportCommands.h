#pragma once

#include <QString>

class QWidget;

namespace qv {

class Table;

// "Tankabrechnung einlesen …": a statement of refuellings read into the fuel
// log of the program folder; the window's log shows the new rows.
class ImportCommands {
public:
    ImportCommands(QString programFolder, Table& fuelLog, QWidget* parent);

    void importStatement();

private:
    QString m_programFolder;
    Table& m_fuelLog;
    QWidget* m_parent;
};

} // namespace qv
