#pragma once

#include <QString>

namespace qv {

class DataSet;

// A person is named in the `Fahrer` fields of vehicles, refuellings and
// repairs by the display name: surname, a comma, a blank, the first name.
QString personDisplayName(const QString& name, const QString& firstName);

// Sets `Anzeige` of the person being saved from `Name` and `Vorname`. Throws
// EngineError with a message in the user's terms when the two together do
// not fit the field.
void setPersonDisplayName(DataSet& person);

} // namespace qv
