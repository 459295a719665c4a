// The search and sort commands of the main window.
#include "search/widgets/SearchCommands.h"

#include "components/widgets/DialogService.h"
#include "search/widgets/TQVQuery.h"
#include "search/widgets/TQVSearch.h"
#include "store/BatchMove.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QWidget>

namespace qv {

SearchCommands::SearchCommands(Table& vehicleList, Query& sortQuery, QString programFolder,
                               Hooks hooks, QWidget* parent)
    : m_vehicleList(vehicleList), m_sortQuery(sortQuery), m_programFolder(std::move(programFolder)),
      m_hooks(std::move(hooks)), m_parent(parent),
      m_quickSearch(createComponent<TQVSearch>(parent, "QVSearch1")),
      m_query(createComponent<TQVQuery>(parent, "QVQuery1")) {
    m_quickSearch->setPath(m_programFolder);
    m_quickSearch->setTable(QString());
    m_query->setPath(m_programFolder);
    m_query->setHelpPath(m_programFolder + QStringLiteral("/sql"));
}

QString SearchCommands::resultText(int vehicles) {
    return QStringLiteral("Suchergebnis: %1 Fahrzeug%2 – Standard zeigt wieder alle")
        .arg(vehicles)
        .arg(vehicles == 1 ? QString() : QStringLiteral("e"));
}

// Points the vehicle list at `tableName`: closes it, renames it and opens it
// again; the list, the vehicle fields and the detail tabs follow. Every
// pending change is saved first, so that none is lost; if that is refused,
// the list stays as it is. A result is shown for reading only. True when the
// list shows the table.
bool SearchCommands::switchVehicleList(const QString& tableName) {
    if (!m_hooks.saveEdits())
        return false;
    try {
        m_vehicleList.close();
        m_vehicleList.setTableName(tableName);
        // A result is a copy: a change there would never reach the register.
        m_vehicleList.setReadOnly(tableName == Result);
        m_vehicleList.open();
    } catch (const Abort&) {
        m_hooks.listSwitched(QString());
        return false;
    } catch (const EngineError& error) {
        m_hooks.listSwitched(QString());
        DialogService::instance().error(error.message(), m_parent);
        return false;
    }
    m_hooks.listSwitched(tableName);
    return true;
}

// A quick search always runs over the whole register.
void SearchCommands::runQuickSearch(const QString& field) {
    if (!switchVehicleList(Register))
        return;
    m_quickSearch->setData(field);
    m_quickSearch->setTable(Register);
    if (m_quickSearch->Execute())
        switchVehicleList(Result);
}

void SearchCommands::showRegisterOrderedBy(const QString& field) {
    if (!switchVehicleList(Register))
        return;
    try {
        m_sortQuery.close();
        m_sortQuery.clearSql();
        m_sortQuery.addSqlLine(
            QStringLiteral("SELECT * FROM Master.db ORDER BY %1 ASC").arg(field));
        m_sortQuery.open();
        BatchMove::copy(m_sortQuery, m_vehicleList.folder(), Result);
    } catch (const EngineError& error) {
        DialogService::instance().error(error.message(), m_parent);
        return;
    }
    switchVehicleList(Result);
}

void SearchCommands::showRegister() {
    switchVehicleList(Register);
}

void SearchCommands::searchDriver() {
    runQuickSearch(QStringLiteral("Fahrer"));
}

void SearchCommands::searchChassisNumber() {
    runQuickSearch(QStringLiteral("Fahrgestell"));
}

void SearchCommands::searchPlate() {
    runQuickSearch(QStringLiteral("Kennzeichen"));
}

void SearchCommands::detailSearch() {
    if (!switchVehicleList(Register))
        return;
    try {
        m_query->Execute();
    } catch (const EngineError& error) { // a help file that cannot be read
        DialogService::instance().error(error.message(), m_parent);
        return;
    }
    // Whatever the dialog did: after "Abbruch" the previous result shows.
    switchVehicleList(Result);
}

void SearchCommands::orderByPlate() {
    showRegisterOrderedBy(QStringLiteral("Kennzeichen"));
}

void SearchCommands::orderByMake() {
    showRegisterOrderedBy(QStringLiteral("Marke"));
}

} // namespace qv
