#pragma once

#include <QDialog>

namespace qv {

class TStammForm;

// Placeholder until this window lands.
class TSysopForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysopForm(TStammForm* stammForm, QWidget* parent = nullptr);

private:
    TStammForm* m_stammForm;
};

} // namespace qv
