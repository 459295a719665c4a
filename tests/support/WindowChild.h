#pragma once

// test::child for a window held by reference or by std::unique_ptr.
#include "WidgetInput.h"

#include <memory>

namespace qv::test {

template <typename T = QWidget>
T* child(const QWidget& root, const QString& name,
         std::source_location where = std::source_location::current()) {
    return child<T>(&root, name, where);
}

template <typename T = QWidget, typename Root>
T* child(const std::unique_ptr<Root>& root, const QString& name,
         std::source_location where = std::source_location::current()) {
    return child<T>(root.get(), name, where);
}

} // namespace qv::test
