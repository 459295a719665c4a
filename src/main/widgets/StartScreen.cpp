#include "main/widgets/StartScreen.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace qv {

StartScreen::StartScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("StartScreen"));
    setWindowTitle(QStringLiteral("Pendrova"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
}

void StartScreen::showFor(int ms) {
    m_picture = QPixmap(picturePath);
    resize(m_picture.isNull() ? QSize(420, 220) : m_picture.size().expandedTo(QSize(300, 160)));
    const QRect area = parentWidget() && parentWidget()->isVisible()
                           ? parentWidget()->frameGeometry()
                           : QApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());
    // The screen is only looked at: the window that had the keyboard keeps it.
    QWidget* active = QApplication::activeWindow();
    show();
    if (active && QApplication::activeWindow() != active)
        active->activateWindow();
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
