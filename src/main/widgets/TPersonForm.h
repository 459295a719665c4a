#pragma once

#include <QDialog>

namespace qv {

class TStammForm;

// Placeholder until this window lands.
class TPersonForm : public QDialog {
    Q_OBJECT
public:
    explicit TPersonForm(TStammForm* stammForm, QWidget* parent = nullptr);

private:
    TStammForm* m_stammForm;
};

} // namespace qv
