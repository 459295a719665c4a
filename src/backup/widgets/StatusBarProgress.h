#pragma once

#include <QString>
#include <QtGlobal>

class QMainWindow;
class QProgressBar;

namespace qv {

// A progress bar in the window's status bar and the wait cursor, for the time
// a long operation runs. The window stays painted; the user's input waits.
class StatusBarProgress {
public:
    StatusBarProgress(QMainWindow& window, const QString& name);
    ~StatusBarProgress();
    StatusBarProgress(const StatusBarProgress&) = delete;
    StatusBarProgress& operator=(const StatusBarProgress&) = delete;

    // Shows done of total; an unknown total shows emptyTotal per mille.
    void show(qint64 done, qint64 total, int emptyTotal = 0);

private:
    QProgressBar* m_bar;
};

} // namespace qv
