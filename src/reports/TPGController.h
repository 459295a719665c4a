#pragma once

#include "reports/TPGComponent.h"

#include <QList>
#include <functional>

namespace qv {

class DataSet;
class DataSource;
class TPGBand;
class TPGDetailLink;

// Drives a record loop over a data source, or over records supplied by
// `OnNeedData` when there is no open data set.
class TPGController : public TPGComponent {
public:
    DataSource* Source = nullptr; // the controller's DataSource
    std::function<void(bool& moreData)> OnNeedData;
    std::function<void(bool& printRecord)> OnFilter;

    // The bands of a detail link; the report prints its band lists instead.
    TPGBand* DetailBand = nullptr;
    TPGBand* HeaderBand = nullptr;
    TPGBand* FooterBand = nullptr;

    // The open data set of the data source, null when there is none.
    DataSet* openDataSet() const;

    // Run state: the links that name this controller as their master.
    QList<TPGDetailLink*> detailLinks;
};

// A sub-report: a second data set printed for each record of its master.
class TPGDetailLink : public TPGController {
public:
    TPGController* master() const { return m_master; }
    void setMaster(TPGController* master) { m_master = master == this ? nullptr : master; }
    bool PrintBefore = false; // true: before the master's detail bands

private:
    TPGController* m_master = nullptr;
};

} // namespace qv
