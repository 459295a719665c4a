#pragma once

#include <QDialog>

namespace qv {

class TStammForm;

// Placeholder until this window lands.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(TStammForm* stammForm, QWidget* parent = nullptr);

private:
    TStammForm* m_stammForm;
};

} // namespace qv
