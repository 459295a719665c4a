/*
 * Checks trip-log times against a strict HH:MM pattern with leading zeros, so 7:45 and 24:00 are
 * refused. An empty text passes as no time.
 */
#include "main/TripTime.h"

#include "store/EngineError.h"

#include <QRegularExpression>

namespace qv {

bool isTripTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

void checkTripTime(const QString& field, const QString& text) {
    if (text.isEmpty() || isTripTime(text))
        return;
    throw EngineError(
        QStringLiteral("Feld „%1“: „%2“ ist keine gültige Uhrzeit (HH:MM, etwa 07:45).")
            .arg(field, text));
}

} // namespace qv
