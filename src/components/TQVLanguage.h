#pragma once

#include <QObject>
#include <QString>

namespace qv {

// A language component: it only supplies a code letter. A TQV component
// linked to one reads this letter, unchanged, instead of its own.
class TQVLanguage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LanguageCodeLetter READ languageCodeLetter WRITE setLanguageCodeLetter)

public:
    explicit TQVLanguage(QObject* parent = nullptr);

    QString languageCodeLetter() const { return m_letter; }
    void setLanguageCodeLetter(const QString& letter) { m_letter = letter; }

private:
    QString m_letter = QStringLiteral("E");
};

} // namespace qv
