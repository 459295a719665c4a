#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace qv {

class TQVComponent;

// The caption bar at the top of a component's dialog: a horizontal gradient
// from the begin to the end colour with the caption in white bold letters.
// Without a text of its own it shows the title of its window.
class GradientCaption : public QWidget {
    Q_OBJECT

public:
    explicit GradientCaption(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // The text shown: the own text, or the window title when that is empty.
    QString shownText() const;

    QColor beginColor() const { return m_begin; }
    QColor endColor() const { return m_end; }
    void setColors(const QColor& begin, const QColor& end);
    // The caption colours of the component that owns the dialog.
    void setColorsFrom(const TQVComponent& component);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;

    QString m_text;
    QColor m_begin = Qt::black;
    QColor m_end = Qt::blue;
};

// Lays out `dialog` as the component dialogs are: `caption` across the top of
// a fixed frame. Returns the layout of the body below the caption.
QVBoxLayout* layOutBelowCaption(QWidget* dialog, GradientCaption* caption);

} // namespace qv
