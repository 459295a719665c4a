#pragma once

#include "Failure.h"

#include <QString>
#include <QWidget>

#include <source_location>

namespace qv::test {

// The child of `root` named `name` (its objectName) of type T; fails the test
// and returns null when there is none.
QWidget* findNamedChild(const QWidget* root, const QString& name, const char* typeName,
                        QWidget* (*cast)(QObject*), std::source_location where);

template <typename T = QWidget>
T* child(const QWidget* root, const QString& name,
         std::source_location where = std::source_location::current()) {
    auto cast = [](QObject* object) -> QWidget* {
        return qobject_cast<T*>(object);
    };
    return static_cast<T*>(
        findNamedChild(root, name, T::staticMetaObject.className(), cast, where));
}

// Types `text` into `widget` key by key. Unlike QTest::keyClicks it takes any
// character: what is not plain ASCII goes as a key event carrying its text.
// '\n' is typed as Return, '\t' as Tab.
void typeText(QWidget* widget, const QString& text);
// Selects all of the line edit (or editable combo box) and types `text` over it.
bool replaceText(const QWidget* root, const QString& name, const QString& text,
                 std::source_location where = std::source_location::current());
// Clicks the named button with the mouse; fails when it is missing, hidden or
// disabled (a click there would do nothing and the test would wait in vain).
bool click(const QWidget* root, const QString& name,
           std::source_location where = std::source_location::current());
// Brings the named check box or option button into the state `checked` by clicking.
bool setChecked(const QWidget* root, const QString& name, bool checked,
                std::source_location where = std::source_location::current());

} // namespace qv::test
