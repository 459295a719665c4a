#include "main/widgets/TPersonForm.h"

namespace qv {

TPersonForm::TPersonForm(TStammForm* stammForm, QWidget* parent) : QDialog(parent), m_stammForm(stammForm) {
    setObjectName(QStringLiteral("TPersonForm"));
}

} // namespace qv
