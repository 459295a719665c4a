#pragma once

#include <QString>

class QComboBox;

namespace qv {

// Shows item `at` of a drop-down list, or with `at` < 0 no item and `value`
// as a placeholder (a value the list lacks). An empty placeholder set while
// no item is chosen would make the box choose its first item: the order of
// the two steps keeps a new, empty record showing empty.
void showItem(QComboBox* box, int at, const QString& value);

} // namespace qv
