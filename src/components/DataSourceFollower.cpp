/*
 * Implements DataSourceFollower. One connection to the source's dataSetChanged runs the owner's
 * callback, and a list of owner-made connections to the followed data set is dropped whenever
 * another is followed.
 */
#include "components/DataSourceFollower.h"

#include <utility>

namespace qv {

DataSourceFollower::DataSourceFollower(QObject* owner, std::function<void()> dataSetSwitched)
    : m_owner(owner), m_dataSetSwitched(std::move(dataSetSwitched)) {
}

DataSourceFollower::~DataSourceFollower() {
    QObject::disconnect(m_sourceConnection);
    unfollow();
}

void DataSourceFollower::setDataSource(DataSource* source) {
    if (m_sourceConnection)
        QObject::disconnect(m_sourceConnection);
    m_source = source;
    if (m_source)
        m_sourceConnection = QObject::connect(m_source, &DataSource::dataSetChanged, m_owner,
                                              [this] { m_dataSetSwitched(); });
    // The callback also runs for a null source, so the owner can clear what it shows.
    m_dataSetSwitched();
}

DataSet* DataSourceFollower::followCurrent() {
    // Unfollowing first drops every connection to the old data set before the owner adds new ones
    // with operator<<.
    unfollow();
    m_followed = dataSet();
    return m_followed;
}

void DataSourceFollower::unfollow() {
    for (const auto& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_followed = nullptr;
}

DataSourceFollower& DataSourceFollower::operator<<(const QMetaObject::Connection& connection) {
    m_connections << connection;
    return *this;
}

} // namespace qv
