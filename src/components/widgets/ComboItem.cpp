/*
 * Shows a chosen item of a drop-down list, or no item with the missing value as placeholder text.
 */
#include "components/widgets/ComboItem.h"

#include <QComboBox>

namespace qv {

void showItem(QComboBox* box, int at, const QString& value) {
    if (at >= 0) {
        box->setCurrentIndex(at);
        box->setPlaceholderText(QString());
        return;
    }
    box->setPlaceholderText(value);
    box->setCurrentIndex(-1);
}

} // namespace qv
