#pragma once

#include <QFrame>

namespace qv {

// A panel that reports a click on its own free area (a click on a button
// inside it goes to the button).
class ClickablePanel : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qv
