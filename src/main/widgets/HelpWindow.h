#pragma once

#include <QWidget>

class QTextBrowser;

namespace qv {

// The help viewer: shows the program's HTML help file and jumps to a topic
// by its identifier (an anchor of the file).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Opens `helpFile` at `topic`; false when the file cannot be read.
    bool showTopic(const QString& helpFile, const QString& topic);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};

} // namespace qv
