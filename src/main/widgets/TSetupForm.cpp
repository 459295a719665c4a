#include "main/widgets/TSetupForm.h"

namespace qv {

TSetupForm::TSetupForm(TStammForm* stammForm, QWidget* parent) : QDialog(parent), m_stammForm(stammForm) {
    setObjectName(QStringLiteral("TSetupForm"));
}

} // namespace qv
