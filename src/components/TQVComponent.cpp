/*
 * Stores a component's identity and its own language letter, normalised to German or English.
 */
#include "components/TQVComponent.h"

namespace qv {

TQVComponent::TQVComponent(const ComponentIdentity& identity, QObject* parent)
    : QObject(parent), m_identity(identity) {
}

void TQVComponent::setLanguageCodeLetter(const QString& letter) {
    // For example "d" stores "D"; "F" or an empty letter stores "E".
    m_letter = letter.toUpper() == German ? German : English;
}

QString TQVComponent::effectiveLanguageLetter() const {
    return m_language ? m_language->languageCodeLetter() : m_letter;
}

} // namespace qv
