#pragma once

#include "store/DataSet.h"
#include "store/DataSource.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace qv {

// What every data-aware control does with its data source: it keeps the
// source, hears when the source is pointed at another data set, and keeps the
// connections it made to the data set it follows so that they can be dropped
// when that data set is replaced. The owner makes those connections itself
// (their order can matter) in the callback.
class DataSourceFollower {
public:
    // `dataSetSwitched` runs whenever a source is set and whenever the source
    // is pointed at another data set; connections to the source live as long
    // as `owner`.
    DataSourceFollower(QObject* owner, std::function<void()> dataSetSwitched);
    ~DataSourceFollower();
    DataSourceFollower(const DataSourceFollower&) = delete;
    DataSourceFollower& operator=(const DataSourceFollower&) = delete;

    DataSource* dataSource() const { return m_source; }
    // Follows `source` from now on (null: none) and runs the callback.
    void setDataSource(DataSource* source);

    // The data set the source points at now, null without one.
    DataSet* dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    // The data set the kept connections lead to, null without one.
    DataSet* followed() const { return m_followed; }

    // Drops the connections kept so far and follows the data set the source
    // points at now; returns it.
    DataSet* followCurrent();
    // Drops the connections kept so far and follows no data set.
    void unfollow();
    // Keeps a connection to the followed data set until another is followed.
    DataSourceFollower& operator<<(const QMetaObject::Connection& connection);

private:
    QObject* m_owner;
    std::function<void()> m_dataSetSwitched;
    QPointer<DataSource> m_source;
    QPointer<DataSet> m_followed;
    QMetaObject::Connection m_sourceConnection;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qv
