#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <source_location>

class QWidget;

namespace qv::test {

// Drives modal dialogs while the code under test sits in their exec(): each
// step runs from a timer on QApplication::activeModalWidget(), in order, one
// step per turn of the event loop. A step may open a nested modal dialog; the
// next steps then act on that one.
//
// Nothing hangs: when no step can run for `timeout` (no modal dialog comes,
// or one stays open after the last step), or a step fails the test, the
// driver reports the failure and closes every modal window, so exec() returns.
//
//     ModalDriver driver;
//     driver.replaceText("ESuchtext", "Müller").check("CBlike").click("BOK");
//     QVERIFY(search.Execute());
//     QVERIFY(driver.finished());
class ModalDriver : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void(QWidget* dialog)>;

    explicit ModalDriver(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Fails the test when steps are left that never ran.
    ~ModalDriver() override;

    // Runs `action` on the active modal dialog.
    ModalDriver& then(Action action, std::source_location where = std::source_location::current());
    // Waits until the active modal dialog has this objectName before the next step.
    ModalDriver& waitFor(const QString& dialogName,
                         std::source_location where = std::source_location::current());
    ModalDriver& replaceText(const QString& name, const QString& text,
                             std::source_location where = std::source_location::current());
    ModalDriver& type(const QString& name, const QString& text,
                      std::source_location where = std::source_location::current());
    ModalDriver& click(const QString& name,
                       std::source_location where = std::source_location::current());
    ModalDriver& check(const QString& name, bool checked = true,
                       std::source_location where = std::source_location::current());
    // Presses a key on the dialog's focus widget (or the dialog itself).
    ModalDriver& key(Qt::Key key, std::source_location where = std::source_location::current());
    // Rejects the dialog as its close box would.
    ModalDriver& close(std::source_location where = std::source_location::current());

    // Every step ran, no modal dialog is open, and nothing failed or timed out.
    bool finished() const;
    bool timedOut() const { return m_timedOut; }
    bool aborted() const { return m_aborted; }
    qsizetype stepsLeft() const { return m_steps.size(); }

    // Closes every modal window (innermost first), so that all exec() calls return.
    static void closeAllModalWindows();

private:
    struct Step {
        QString dialogName; // empty: any modal dialog
        Action action;
        std::source_location where;
    };

    void schedulePoll();
    void poll();
    void abort(const QString& message, std::source_location where);

    QList<Step> m_steps;
    std::chrono::milliseconds m_timeout;
    QElapsedTimer m_sinceProgress;
    bool m_stopped = false;
    bool m_timedOut = false;
    bool m_aborted = false;
};

} // namespace qv::test
