/*
 * Paints a caption bar with a left-to-right gradient and white bold text, and builds the
 * fixed-size dialog layout that puts such a bar on top. Both sizeHint and paintEvent use the shown
 * text and the bold caption font, which keeps the hinted width in line with what is drawn. The
 * text and colour setters call update() so that the change is painted.
 */
#include "components/widgets/GradientCaption.h"

#include "components/TQVComponent.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

namespace {
constexpr int TextMargin = 6;
}

GradientCaption::GradientCaption(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GradientCaption"));
    // Fills the width it is offered and keeps its hinted height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientCaption::setText(const QString& text) {
    m_text = text;
    update();
}

QString GradientCaption::shownText() const {
    if (!m_text.isEmpty())
        return m_text;
    // A caption that is its own window has no other title to borrow, so it shows nothing.
    return window() == this ? QString() : window()->windowTitle();
}

void GradientCaption::setColors(const QColor& begin, const QColor& end) {
    m_begin = begin;
    m_end = end;
    update();
}

void GradientCaption::setColorsFrom(const TQVComponent& component) {
    setColors(component.captionBeginColor(), component.captionEndColor());
}

QSize GradientCaption::sizeHint() const {
    const QFontMetrics metrics(captionFont());
    // Example: a text 120 pixels wide in a font 16 pixels high gives a hint of 132 by 24.
    return {metrics.horizontalAdvance(shownText()) + 2 * TextMargin, metrics.height() + 8};
}

void GradientCaption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient runs from top-left to top-right, so it changes horizontally only.
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, m_begin);
    gradient.setColorAt(1, m_end);
    painter.fillRect(rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(captionFont());
    // The text is inset by the same margin that sizeHint adds on each side.
    painter.drawText(rect().adjusted(TextMargin, 0, -TextMargin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

QFont GradientCaption::captionFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QVBoxLayout* layOutBelowCaption(QWidget* dialog, GradientCaption* caption) {
    auto* outer = new QVBoxLayout(dialog);
    // No margin on the top or sides lets the caption reach the dialog's edges; the 8 at the bottom
    // spaces the last row from the border.
    outer->setContentsMargins(0, 0, 0, 8);
    // The dialog takes the size its contents ask for and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(caption);

    auto* body = new QVBoxLayout;
    // The body is indented, unlike the caption above it.
    body->setContentsMargins(10, 4, 10, 0);
    outer->addLayout(body);
    return body;
}

} // namespace qv
