#pragma once

#include <QString>

class QLineEdit;

namespace qv::datemask {

// Date input as DD.MM.YYYY: the first digit of day and month may stay blank,
// the dots are part of the text, blanks show as '_'.
inline const QString InputMask = QStringLiteral("90.90.0000;_");
// What an empty date input reads.
inline const QString EmptyText = QStringLiteral("  .  .    ");

void apply(QLineEdit* edit);
// The text with its separators and with unfilled places as blanks, so an
// empty input reads "  .  .    ".
QString maskedText(const QLineEdit* edit);

} // namespace qv::datemask
