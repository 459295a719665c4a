/*
 * Reduces a stored archive member name to its last path component, treating backslashes as
 * slashes; a trailing separator or a dot entry gives an empty name.
 */
#include "backup/MemberName.h"

namespace qv {

QString bareMemberName(const QString& storedName) {
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace qv
