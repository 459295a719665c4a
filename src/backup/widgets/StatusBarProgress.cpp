/*
 * Shows a per-mille progress bar and the wait cursor for as long as an instance lives. The
 * destructor restores the cursor and deletes the bar, which takes it off the status bar.
 */
#include "backup/widgets/StatusBarProgress.h"

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace qv {

StatusBarProgress::StatusBarProgress(QMainWindow& window, const QString& name)
    : m_bar(new QProgressBar(&window)) {
    m_bar->setObjectName(name);
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setMaximumWidth(240);
    QStatusBar* status = window.statusBar();
    status->clearMessage();
    status->addPermanentWidget(m_bar);
    status->show(); // it also carries the confirmation afterwards
    m_bar->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

StatusBarProgress::~StatusBarProgress() {
    QApplication::restoreOverrideCursor();
    delete m_bar;
}

void StatusBarProgress::show(qint64 done, qint64 total, int emptyTotal) {
    // The product is computed in qint64, so large byte counts do not overflow. For example, 250 of
    // 1000 shows 250, and a total of 0 shows emptyTotal.
    m_bar->setValue(total > 0 ? int(done * 1000 / total) : emptyTotal);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qv
