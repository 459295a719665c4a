#pragma once

#include "components/TQVComponent.h"

#include <QString>

namespace qv {

// The information window: a modal window (TQVInformationDialog) with four
// tabs, each showing a rich-text file of `Path` in the language of the
// component: "Information_L.rtf", "Adress_L.rtf", "Credits_L.rtf" and
// "Patch_L.rtf" with L the letter "D" or "E".
class TQVInformation : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath)

public:
    explicit TQVInformation(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    void Execute();

private:
    QString m_path;
};

} // namespace qv
