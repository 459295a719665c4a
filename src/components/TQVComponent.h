#pragma once

#include "components/ComponentIdentity.h"
#include "components/TQVLanguage.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace qv {

// The common base of the reusable TQV components: their identity texts, the
// language letter that picks the German or English texts of their dialogs,
// and the two colours of their dialogs' gradient caption bar.
class TQVComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ about WRITE setAbout)
    Q_PROPERTY(QString LanguageCodeLetter READ effectiveLanguageLetter WRITE setLanguageCodeLetter)
    Q_PROPERTY(QColor CaptionBeginColor READ captionBeginColor WRITE setCaptionBeginColor)
    Q_PROPERTY(QColor CaptionEndColor READ captionEndColor WRITE setCaptionEndColor)

public:
    static inline const QString Author = QStringLiteral("Quorvik");
    static inline const QString German = QStringLiteral("D");
    static inline const QString English = QStringLiteral("E");

    explicit TQVComponent(const ComponentIdentity& identity, QObject* parent = nullptr);

    QString version() const { return m_identity.version; }
    QString author() const { return Author; }
    QString componentClassName() const { return m_identity.className; }
    QString releaseDate() const { return m_identity.releaseDate; }

    // Kept for the component's users; the program neither sets nor reads it.
    QString about() const { return m_about; }
    void setAbout(const QString& about) { m_about = about; }

    // Stores "D" when the upper-cased `letter` is "D", "E" for anything else.
    void setLanguageCodeLetter(const QString& letter);
    // The component's own letter, whatever language component is linked.
    QString ownLanguageCodeLetter() const { return m_letter; }
    // The letter the component reads: the linked language component's letter
    // unchanged, else its own.
    QString effectiveLanguageLetter() const;
    // True when the dialog shows its German texts: the letter read is exactly "D".
    bool usesGermanTexts() const { return effectiveLanguageLetter() == German; }

    // The linked language component, or null. The link drops by itself when
    // the language component is destroyed.
    TQVLanguage* language() const { return m_language; }
    void setLanguage(TQVLanguage* language) { m_language = language; }

    QColor captionBeginColor() const { return m_captionBegin; }
    void setCaptionBeginColor(const QColor& color) { m_captionBegin = color; }
    QColor captionEndColor() const { return m_captionEnd; }
    void setCaptionEndColor(const QColor& color) { m_captionEnd = color; }

private:
    ComponentIdentity m_identity;
    QString m_about;
    QString m_letter = English;
    QPointer<TQVLanguage> m_language;
    QColor m_captionBegin = Qt::black;
    QColor m_captionEnd = Qt::blue;
};

// A component of the main window: German texts, its caption running from
// black to purple, named `name` for tests and settings.
template <typename Component> Component* createComponent(QObject* parent, const char* name) {
    auto* component = new Component(parent);
    component->setObjectName(QString::fromLatin1(name));
    component->setLanguageCodeLetter(TQVComponent::German);
    component->setCaptionBeginColor(Qt::black);
    component->setCaptionEndColor(QColor(128, 0, 128));
    return component;
}

} // namespace qv
