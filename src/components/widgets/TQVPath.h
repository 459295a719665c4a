#pragma once

#include "components/TQVComponent.h"

#include <QString>

class QWidget;

namespace qv {

// The folder chooser component: a modal dialog (TQVPathDialog) in which the
// user picks a folder. It opens at `Path` when that folder exists and keeps
// the confirmed folder in `Path` for its next use.
class TQVPath : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath)

public:
    explicit TQVPath(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Shows the dialog (through the dialog service) over the component's
    // parent window, if it has one. True with `Path` set to the chosen folder
    // when the user confirms; false with `Path` unchanged otherwise.
    bool Execute();

private:
    QString m_path;
};

} // namespace qv
