/*
 * Builds a person's display name from surname and first name, joined by ", ", and stores it in the
 * Anzeige field. A name longer than the field's size is refused.
 */
#include "main/PersonDisplayName.h"

#include "store/DataSet.h"
#include "store/EngineError.h"

namespace qv {

QString personDisplayName(const QString& name, const QString& firstName) {
    return name + QStringLiteral(", ") + firstName;
}

void setPersonDisplayName(DataSet& person) {
    const QString display = personDisplayName(person.asString(QStringLiteral("Name")),
                                              person.asString(QStringLiteral("Vorname")));
    const FieldDef& field = person.field(person.requireField(QStringLiteral("Anzeige")));
    // A size of 0 or less is not checked. Example: with size 30, a 20-character surname and a
    // 10-character first name make 32 characters, which throws.
    if (field.size > 0 && display.size() > field.size)
        throw EngineError(QStringLiteral("Name und Vorname sind zusammen zu lang: Der angezeigte "
                                         "Name „Name, Vorname“ darf höchstens %1 Zeichen haben.")
                              .arg(field.size));
    person.setValue(QStringLiteral("Anzeige"), display);
}

} // namespace qv
