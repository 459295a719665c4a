/*
 * A fixed-size, application-modal progress dialog that the page store drives through the
 * ProgressPort calls. Its cancel button and Escape both only call the store's cancel, so the
 * window stays open until the work ends. setMaximum resets the step counting that setPosition uses
 * to thin out bar updates, and setText pumps events so the window repaints and a cancel click is
 * seen during long work.
 */
#include "reports/widgets/TPGProgressForm.h"

#include "components/widgets/Named.h"
#include "reports/TPGPrinter.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace qv {

TPGProgressForm::TPGProgressForm(TPGPrinter& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(store) {
    setObjectName(QStringLiteral("TPGProgressForm"));
    setWindowTitle(TPGPrinter::versionText());
    setFixedSize(400, 140);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::WaitCursor);
    m_cancel = named(new QPushButton(tr("Abbrechen"), this), "BtnAbbrechen");
    m_cancel->setGeometry(170, 75, 60, 26);
    m_cancel->setDefault(true);
    m_cancel->setCursor(Qt::ArrowCursor);
    m_status = named(new QLabel(this), "LblStatus");
    m_status->setGeometry(20, 10, 360, 24);
    m_bar = named(new QProgressBar(this), "ProgressBar");
    m_bar->setGeometry(20, 40, 360, 20);
    m_bar->setTextVisible(false);
    // A 0 to 0 range shows a busy bar until setMaximum gives a real range.
    m_bar->setRange(0, 0);
    m_bar->setValue(0);
    setTabOrder(m_cancel, m_bar);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_store.cancel(); });
}

void TPGProgressForm::setMaximum(int maximum) {
    // Example: maximum 1000 gives step 50, so the bar moves at 50, 100 and so on; any maximum
    // under 40 gives step 1.
    m_step = std::max(1, maximum / 20);
    m_shownSteps = 0;
    m_bar->setRange(0, std::max(0, maximum));
    m_bar->setValue(0);
}

void TPGProgressForm::setPosition(int position) {
    // Without a positive maximum the bar stays busy and positions are ignored.
    if (m_bar->maximum() <= 0)
        return;
    // The bar moves at most about twenty times.
    const int steps = position / m_step;
    // Positions within the last shown step, or going back, change nothing.
    if (steps <= m_shownSteps)
        return;
    m_shownSteps = steps;
    m_bar->setValue(std::min(position, m_bar->maximum()));
}

void TPGProgressForm::setText(const QString& text) {
    m_status->setText(text);
    QCoreApplication::processEvents();
}

void TPGProgressForm::showProgress() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    m_cancel->setFocus();
}

void TPGProgressForm::reject() {
    m_store.cancel();
}

int TPGProgressForm::shownPosition() const {
    return m_bar->value();
}

} // namespace qv
