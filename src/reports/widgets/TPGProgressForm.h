#pragma once

#include "reports/PrinterPort.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class TPGPrinter;

// The progress window shown while pages are made, printed, saved or
// loaded. "Abbrechen" sets the store's cancelled flag; the work notices it
// at its next page or record.
class TPGProgressForm : public QDialog, public ProgressPort {
    Q_OBJECT
public:
    explicit TPGProgressForm(TPGPrinter& store, QWidget* parent = nullptr);

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void setText(const QString& text) override;
    void showProgress() override;

    int shownPosition() const;
    // Escape is the cancel button: the work stops, the window stays until it ends.
    void reject() override;

private:
    TPGPrinter& m_store;
    QLabel* m_status;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    int m_step = 1;
    int m_shownSteps = 0;
};

} // namespace qv
