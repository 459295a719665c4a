/*
 * Runs queued dialog steps from a polling timer while the code under test blocks in a modal
 * exec(). The fluent methods only append Steps. poll() takes the head step once the active modal
 * widget matches it, runs it and restarts the progress clock. A timeout, or a failure during a
 * step, goes to abort(), which empties the queue and closes every modal window so that each exec()
 * returns.
 */
#include "ModalDriver.h"

#include "Failure.h"
#include "WidgetInput.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace qv::test {

namespace {
constexpr int PollIntervalMs = 10;
}

// Polling starts here, so steps must be queued before the first poll fires; a poll that finds no
// steps and no modal stops the driver for good.
ModalDriver::ModalDriver(std::chrono::milliseconds timeout) : m_timeout(timeout) {
    m_sinceProgress.start();
    schedulePoll();
}

ModalDriver::~ModalDriver() {
    // Leftover steps mean the driver was destroyed before reaching them; the report points at the
    // first one.
    if (!m_steps.isEmpty() && !m_stopped) {
        reportFailure(QStringLiteral("ModalDriver: %1 step(s) never ran: no modal dialog came")
                          .arg(m_steps.size()),
                      m_steps.constFirst().where);
    }
}

ModalDriver& ModalDriver::then(Action action, std::source_location where) {
    m_steps.append(Step{{}, std::move(action), where});
    return *this;
}

ModalDriver& ModalDriver::waitFor(const QString& dialogName, std::source_location where) {
    // A no-op action: the step exists only to hold back later steps through its dialogName check
    // in poll().
    m_steps.append(Step{dialogName, [](QWidget*) {}, where});
    return *this;
}

ModalDriver& ModalDriver::replaceText(const QString& name, const QString& text,
                                      std::source_location where) {
    return then([=](QWidget* dialog) { test::replaceText(dialog, name, text, where); }, where);
}

ModalDriver& ModalDriver::type(const QString& name, const QString& text,
                               std::source_location where) {
    return then(
        [=](QWidget* dialog) {
            if (QWidget* widget = child<QWidget>(dialog, name, where)) {
                widget->setFocus();
                typeText(widget, text);
            }
        },
        where);
}

ModalDriver& ModalDriver::click(const QString& name, std::source_location where) {
    return then([=](QWidget* dialog) { test::click(dialog, name, where); }, where);
}

ModalDriver& ModalDriver::check(const QString& name, bool checked, std::source_location where) {
    return then([=](QWidget* dialog) { test::setChecked(dialog, name, checked, where); }, where);
}

ModalDriver& ModalDriver::key(Qt::Key key, std::source_location where) {
    return then(
        [=](QWidget* dialog) {
            QWidget* focus = dialog->focusWidget();
            QTest::keyClick(focus ? focus : dialog, key);
        },
        where);
}

ModalDriver& ModalDriver::close(std::source_location where) {
    return then(
        [](QWidget* dialog) {
            // reject() ends a QDialog's exec() with Rejected; other modal widgets can only be
            // closed.
            if (auto* qdialog = qobject_cast<QDialog*>(dialog))
                qdialog->reject();
            else
                dialog->close();
        },
        where);
}

bool ModalDriver::finished() const {
    // m_aborted keeps a driver that cleared its queue after a failure from counting as finished.
    return m_steps.isEmpty() && !m_aborted && !QApplication::activeModalWidget();
}

void ModalDriver::closeAllModalWindows() {
    // Each pass closes the innermost one; its exec() returns once control
    // gets back to it.
    for (int pass = 0; pass < 100; ++pass) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // A closeEvent handler may refuse close(); hiding drops the window anyway, so
        // activeModalWidget() does not return the same window on every pass.
        if (modal->isVisible())
            modal->hide();
    }
}

void ModalDriver::schedulePoll() {
    // A new single-shot timer each turn: a step that blocks in a nested
    // exec() must not keep the next step from running.
    QTimer::singleShot(PollIntervalMs, this, &ModalDriver::poll);
}

void ModalDriver::poll() {
    if (m_stopped)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // With nothing queued and no modal open, the driver stops and schedules no further poll.
    if (m_steps.isEmpty() && !modal) {
        m_stopped = true;
        return;
    }
    schedulePoll();

    // A head step with an empty dialogName runs on any modal. A named one waits: waitFor("DlgA")
    // holds while "DlgB" is on top.
    const bool stepCanRun = modal && !m_steps.isEmpty() &&
                            (m_steps.constFirst().dialogName.isEmpty() ||
                             modal->objectName() == m_steps.constFirst().dialogName);
    if (!stepCanRun) {
        // The clock restarts only after a step runs, so the timeout bounds the wait for each step,
        // not the whole script.
        if (m_sinceProgress.elapsed() > m_timeout.count()) {
            m_timedOut = true;
            const auto where =
                m_steps.isEmpty() ? std::source_location::current() : m_steps.constFirst().where;
            abort(
                m_steps.isEmpty()
                    ? QStringLiteral("ModalDriver: the modal %1 \"%2\" is still open after the "
                                     "last step")
                          .arg(QLatin1String(modal->metaObject()->className()), modal->objectName())
                    : QStringLiteral("ModalDriver: timed out waiting for %1")
                          .arg(m_steps.constFirst().dialogName.isEmpty()
                                   ? QStringLiteral("a modal dialog")
                                   : QStringLiteral("the dialog \"%1\"")
                                         .arg(m_steps.constFirst().dialogName)),
                where);
        }
        return;
    }

    const Step step = m_steps.takeFirst();
    // Failures reported during the step, captured ones included, also count; currentTestFailed()
    // alone would miss them.
    const int failuresBefore = reportedFailureCount();
    step.action(modal);
    m_sinceProgress.start();
    // The empty message means the step has already reported its failure, so abort only stops the
    // driver and closes the windows.
    if (QTest::currentTestFailed() || reportedFailureCount() != failuresBefore)
        abort({}, step.where);
}

void ModalDriver::abort(const QString& message, std::source_location where) {
    if (!message.isEmpty())
        reportFailure(message, where);
    m_steps.clear();
    m_stopped = true;
    m_aborted = true;
    closeAllModalWindows();
}

} // namespace qv::test
