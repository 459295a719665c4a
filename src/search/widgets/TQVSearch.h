#pragma once

#include "components/TQVComponent.h"

#include <QString>

class QWidget;

namespace qv {

// The search component: a modal dialog in which the user types a search text
// for one field of one table; the matching rows are copied into the result
// table Ergebnis.db of the database folder `Path`. The caller sets `Table`
// and `Data` before each call and shows Ergebnis.db when Execute confirms.
class TQVSearch : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath)
    Q_PROPERTY(QString Table READ table WRITE setTable)
    Q_PROPERTY(QString Data READ data WRITE setData)

public:
    explicit TQVSearch(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString table() const { return m_table; } // a file name: "Master.db"
    void setTable(const QString& table) { m_table = table; }
    QString data() const { return m_data; } // the field searched: "Kennzeichen"
    void setData(const QString& data) { m_data = data; }

    // Shows the search dialog modally (over the component's parent window, if
    // it has one). True when the user confirmed with "Suchen": Ergebnis.db
    // then holds the matching rows, unless the search failed, which the
    // dialog has shown, and Ergebnis.db holds what it held before.
    bool Execute();

private:
    QWidget* dialogParent() const;

    QString m_path;
    QString m_table;
    QString m_data;
};

} // namespace qv
