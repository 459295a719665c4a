/*
 * Ties a progress window to a running query for as long as the object lives. The constructor
 * installs a callback that the query calls, and the destructor removes it before deleting the
 * window. Calls before DelayMs, or within 50 ms of the last event pass, only return the cancel
 * flag. Later calls create the window, process events and pick up a cancel click.
 */
#include "search/widgets/QueryProgress.h"

#include "store/Query.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace qv {

namespace {

constexpr qint64 EventIntervalMs = 50;

} // namespace

// m_parent is a QPointer, so a parent destroyed before the window is made becomes null, and the
// window is then top-level.
QueryProgress::QueryProgress(Query& query, QWidget* parent) : m_query(query), m_parent(parent) {
    m_clock.start();
    m_query.setProgressCallback([this] { return shouldStop(); });
}

QueryProgress::~QueryProgress() {
    // The callback is cleared first so the query can no longer call into this object.
    m_query.setProgressCallback({});
    delete m_window;
}

bool QueryProgress::shouldStop() {
    const qint64 elapsed = m_clock.elapsed();
    // With DelayMs 400, a call at 120 ms returns at once, one at 430 ms opens the window, one at
    // 460 ms is skipped, and one at 481 ms processes events again.
    if (elapsed < DelayMs || elapsed - m_lastEvents < EventIntervalMs)
        return m_canceled;
    m_lastEvents = elapsed;
    if (!m_window) {
        m_window = new QProgressDialog(m_parent);
        m_window->setObjectName(QStringLiteral("QueryProgress"));
        m_window->setWindowTitle(QStringLiteral("Abfrage"));
        m_window->setLabelText(QStringLiteral("Die Abfrage läuft …"));
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), m_window);
        cancel->setObjectName(QStringLiteral("BAbbrechen"));
        m_window->setCancelButton(cancel);
        m_window->setRange(0, 0); // how long it takes cannot be told: a running bar
        m_window->setWindowModality(Qt::WindowModal);
        m_window->setMinimumDuration(0);
        // With range 0..0, setValue(0) reaches the maximum, which would otherwise reset or hide
        // the window.
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->show();
    }
    m_window->setValue(0);
    QCoreApplication::processEvents();
    // m_canceled is never reset, so once the button is pressed every later call reports a stop.
    if (m_window->wasCanceled())
        m_canceled = true;
    return m_canceled;
}

} // namespace qv
