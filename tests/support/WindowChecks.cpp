/*
 * Checks at the end of a test that no visible top-level window other than a tool tip is left,
 * reports each one by class, name and title, and closes them.
 */
#include "WindowChecks.h"

#include "Failure.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace qv::test {

bool expectNoTopLevelWindowsLeft(std::source_location where) {
    QStringList left;
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::ToolTip)
            continue;
        left.append(QStringLiteral("%1 \"%2\" (%3)")
                        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
                             widget->windowTitle()));
        windows.append(widget);
    }
    if (left.isEmpty())
        return true;
    reportFailure(QStringLiteral("windows left open: ") + left.join(QStringLiteral(", ")), where);
    // Modal windows are closed first; the QPointer entries become null if a window is deleted
    // meanwhile, and those are skipped.
    ModalDriver::closeAllModalWindows();
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (window)
            window->close();
    }
    return false;
}

} // namespace qv::test
