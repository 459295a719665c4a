#pragma once

#include <QString>
#include <QWidget>

namespace qv {

// The start screen: the program's name, version and release date over its
// picture, shown for a moment over the main window when it comes up. A
// click closes it earlier.
class StartScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartScreen(QWidget* parent = nullptr);

    QString programName = QStringLiteral("Pendrova");
    QString version;
    QString releaseDate;
    QString picturePath; // shown when it can be read

    // Shows the screen in the middle of its parent and closes it after `ms`.
    void showFor(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace qv
