#include "main/widgets/TSysopForm.h"

namespace qv {

TSysopForm::TSysopForm(TStammForm* stammForm, QWidget* parent) : QDialog(parent), m_stammForm(stammForm) {
    setObjectName(QStringLiteral("TSysopForm"));
}

} // namespace qv
