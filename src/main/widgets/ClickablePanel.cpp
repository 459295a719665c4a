/*
 * Emits clicked after the base handling, only for a left-button release that lands inside the
 * panel.
 */
#include "main/widgets/ClickablePanel.h"

#include <QMouseEvent>

namespace qv {

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace qv
