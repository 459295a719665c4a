#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace qv {

class Query;

// Progress for a query that runs long. While the object lives, the query's
// statement reports to it; after a moment a window ("QueryProgress") with a
// running bar and the button "Abbrechen" shows, and the button stops the
// statement, which then fails with "Die Abfrage wurde abgebrochen.".
class QueryProgress {
public:
    static constexpr int DelayMs = 400;

    QueryProgress(Query& query, QWidget* parent);
    ~QueryProgress();
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;

private:
    bool shouldStop();

    Query& m_query;
    QPointer<QWidget> m_parent;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QProgressDialog* m_window = nullptr;
    bool m_canceled = false;
};

} // namespace qv
