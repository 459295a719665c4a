#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qv {

class Query;
class Table;
class TQVQuery;
class TQVSearch;

// The commands of the menu "Suchen": quick searches, the detail search and
// the sort orders, each of which shows its result in the vehicle list in
// place of the register; "Standard" brings the register back.
class SearchCommands {
public:
    struct Hooks {
        // Saves every pending change first; false when one stays unsaved.
        std::function<bool()> saveEdits;
        // After every switch of the list: the table it shows now, or an empty
        // name when it could not be opened.
        std::function<void(const QString& tableName)> listSwitched;
    };
    // `vehicleList` is the window's vehicle table, `sortQuery` the query the
    // sort orders run in; the search and query components are made as
    // children of `parent`.
    SearchCommands(Table& vehicleList, Query& sortQuery, QString programFolder, Hooks hooks,
                   QWidget* parent);

    static inline const QString Register = QStringLiteral("Master.db");
    static inline const QString Result = QStringLiteral("Ergebnis.db");

    void showRegister();        // "Standard"
    void searchDriver();        // "Suche eines Fahres"
    void searchChassisNumber(); // "Suche einer Fahrgestellnummer"
    void searchPlate();         // "Suche eines Kennzeichens"
    void detailSearch();        // "Detail Suche"
    void orderByPlate();        // "Ordnen nach Kennzeichen"
    void orderByMake();         // "Ordnen nach Kfz-Typ"

    // The text of the bar above a list that shows a result.
    static QString resultText(int vehicles);

    TQVSearch& quickSearch() const { return *m_quickSearch; }
    TQVQuery& queryDialog() const { return *m_query; }

private:
    bool switchVehicleList(const QString& tableName);
    void runQuickSearch(const QString& field);
    void showRegisterOrderedBy(const QString& field);

    Table& m_vehicleList;
    Query& m_sortQuery;
    QString m_programFolder;
    Hooks m_hooks;
    QWidget* m_parent;
    TQVSearch* m_quickSearch;
    TQVQuery* m_query;
};

} // namespace qv
