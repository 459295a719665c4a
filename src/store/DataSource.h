#pragma once

#include "store/DataSet.h"

#include <QObject>
#include <QPointer>

namespace qv {

// What data-aware controls bind to: it points at a table or a query object,
// and can be pointed at another one at run time (a tab that shows its log or
// an evaluation of it). Controls follow the change.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    DataSource(DataSet* dataSet, QObject* parent) : QObject(parent), m_dataSet(dataSet) {}

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet) {
        if (m_dataSet == dataSet)
            return;
        m_dataSet = dataSet;
        emit dataSetChanged(dataSet);
    }

signals:
    void dataSetChanged(qv::DataSet* dataSet);

private:
    QPointer<DataSet> m_dataSet;
};

} // namespace qv
