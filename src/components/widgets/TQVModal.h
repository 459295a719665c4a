#pragma once

#include "components/TQVComponent.h"

#include <QString>

namespace qv {

// The list editor: shows a table (or one column of it) in an editable grid
// in a modal dialog. The main window edits its template lists with it.
class TQVModal : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath)
    Q_PROPERTY(QString Table READ table WRITE setTable)
    Q_PROPERTY(SingleMenge Single READ single WRITE setSingle)
    Q_PROPERTY(int Counter READ counter WRITE setCounter)
    // The editor's dialog has fixed texts: it reads its own letter only.
    Q_PROPERTY(QString LanguageCodeLetter READ ownLanguageCodeLetter WRITE setLanguageCodeLetter)
    Q_PROPERTY(int Language READ languageNumber WRITE setLanguageNumber)

public:
    enum SingleMenge { Yes, No };
    Q_ENUM(SingleMenge)

    explicit TQVModal(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString table() const { return m_table; }
    void setTable(const QString& table) { m_table = table; }
    // Yes: only the column at position Counter is shown; No: all columns.
    SingleMenge single() const { return m_single; }
    void setSingle(SingleMenge single) { m_single = single; }
    int counter() const { return m_counter; }
    void setCounter(int counter) { m_counter = counter; }
    // Kept for the component's users; not used.
    int languageNumber() const { return m_languageNumber; }
    void setLanguageNumber(int number) { m_languageNumber = number; }

    // Shows the editor modally; true when the user left it with "OK" and
    // its change was saved. An error opening the table is thrown (EngineError).
    bool Execute(QWidget* parent = nullptr);

private:
    QString m_path;
    QString m_table;
    SingleMenge m_single = No;
    int m_counter = 0;
    int m_languageNumber = 0;
};

} // namespace qv
