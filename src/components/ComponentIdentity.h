/*
 * Defines a plain record of three identity texts and one constant record per component, each an
 * inline variable shared across translation units.
 */
#pragma once

#include <QString>

namespace qv {

// The identity texts every TQV component carries. No window shows them.
struct ComponentIdentity {
    // This is the same text as the name of the constant that carries it.
    QString className;
    // Kept as text exactly as written, with a point between its parts.
    QString version;
    QString releaseDate; // DD.MM.YYYY
};

namespace identity {
// Each constant gives class name, version and release date in that order, because aggregate
// initialisation follows the field order.
inline const ComponentIdentity TQVCalculator{QStringLiteral("TQVCalculator"),
                                             QStringLiteral("1.04"), QStringLiteral("18.05.1999")};
inline const ComponentIdentity TQVSearch{QStringLiteral("TQVSearch"), QStringLiteral("1.04"),
                                         QStringLiteral("22.05.1999")};
inline const ComponentIdentity TQVModal{QStringLiteral("TQVModal"), QStringLiteral("1.03"),
                                        QStringLiteral("16.06.1999")};
inline const ComponentIdentity TQVPath{QStringLiteral("TQVPath"), QStringLiteral("1.03"),
                                       QStringLiteral("24.05.1999")};
inline const ComponentIdentity TQVPrintData{QStringLiteral("TQVPrintData"), QStringLiteral("1.07"),
                                            QStringLiteral("09.08.1999")};
inline const ComponentIdentity TQVQuery{QStringLiteral("TQVQuery"), QStringLiteral("1.03"),
                                        QStringLiteral("16.08.1999")};
inline const ComponentIdentity TQVInformation{QStringLiteral("TQVInformation"),
                                              QStringLiteral("1.32"), QStringLiteral("17.08.1999")};
inline const ComponentIdentity TQVTipOfTheDay{QStringLiteral("TQVTipOfTheDay"),
                                              QStringLiteral("1.0"), QStringLiteral("19.07.1999")};
} // namespace identity

} // namespace qv
