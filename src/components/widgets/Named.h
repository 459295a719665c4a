#pragma once

#include <QString>

namespace qv {

// Gives `object` its objectName, the control name the program and its tests
// find it by, and returns it: a control is made and named in one expression.
template <typename T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace qv
