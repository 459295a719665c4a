/*
 * Counts the refusal messages shown and defers a step until the user's action is over, polling
 * with single-shot timers until no modal widget is open.
 */
#include "components/widgets/InputErrorReport.h"

#include "components/widgets/DialogService.h"

#include <QApplication>
#include <QTimer>

namespace qv::inputerror {

namespace {
// Grows by one for each message shown and is not reset anywhere in this file, so callers compare
// two readings taken at different times.
int shown = 0;
}

void show(const QString& message, QWidget* parent) {
    ++shown;
    DialogService::instance().error(message, parent);
}

int shownCount() {
    return shown;
}

void whenActionIsOver(QObject* context, std::function<void()> step) {
    QTimer::singleShot(0, context, [context, step = std::move(step)]() mutable {
        // While any modal widget is still open, the action counts as not over, so the check
        // repeats every 50 ms until none is open.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(50, context, [context, step = std::move(step)]() mutable {
                whenActionIsOver(context, std::move(step));
            });
            return;
        }
        step();
    });
}

} // namespace qv::inputerror
