#pragma once

#include "components/TQVComponent.h"

#include <QString>

class QWidget;

namespace qv {

// The query component: a modal dialog in which the user writes a free query
// of the program's SQL dialect, tests it, loads and saves it as a query file
// and runs it; running copies the result into the result table Ergebnis.db
// of the database folder `Path`. Two help texts come from `HelpPath`.
class TQVQuery : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath)
    Q_PROPERTY(QString HelpPath READ helpPath WRITE setHelpPath)

public:
    explicit TQVQuery(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString helpPath() const { return m_helpPath; }
    void setHelpPath(const QString& path) { m_helpPath = path; }

    // The help files of a language letter: "TQVQ_D.rtf" and "TQVQT_D.rtf".
    static QString helpFileName(const QString& letter);
    static QString textHelpFileName(const QString& letter);

    // Shows the query dialog modally (over the component's parent window, if
    // it has one) and returns true however it was closed. Throws EngineError
    // with the file's error, before any dialog is shown, when a help file
    // cannot be read.
    bool Execute();

private:
    QWidget* dialogParent() const;

    QString m_path;
    QString m_helpPath;
};

} // namespace qv
