/*
 * A child widget shown briefly over the main window at start. showFor loads the picture from
 * picturePath, sizes the widget, centres it on its parent and schedules close. paintEvent draws
 * the picture, or a black-to-purple gradient when it cannot be loaded, with the name at top left
 * and version and date at bottom left. A mouse press closes it at once, and WA_DeleteOnClose
 * deletes it on whichever close comes first.
 */
#include "main/widgets/StartScreen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace qv {

// The screen lies over the middle of the main window, inside it: it neither
// takes the keyboard nor stays behind as a window of its own.
StartScreen::StartScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StartScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
}

void StartScreen::showFor(int ms) {
    m_picture = QPixmap(picturePath);
    // Without a picture the size is 420×220. With one it is the picture's size raised to at least
    // 300×160, so a 250×400 picture gives 300×400.
    resize(m_picture.isNull() ? QSize(420, 220) : m_picture.size().expandedTo(QSize(300, 160)));
    if (parentWidget())
        move(parentWidget()->rect().center() - rect().center());
    raise();
    show();
    // The timer is tied to this widget, so it does not fire if a click already closed and deleted
    // it.
    QTimer::singleShot(ms, this, &QWidget::close);
}

void StartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_picture.isNull()) {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, QColor(0x80, 0x00, 0x80));
        p.fillRect(rect(), gradient);
    } else {
        p.drawPixmap(rect(), m_picture);
    }
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(28);
    title.setBold(true);
    p.setFont(title);
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop, programName);
    QFont small = font();
    small.setPointSize(10);
    p.setFont(small);
    p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Version %1\n%2").arg(version, releaseDate));
}

void StartScreen::mousePressEvent(QMouseEvent*) {
    close();
}

} // namespace qv
