/*
 * Finds the data set a controller reads, but only when its source has one open.
 */
#include "reports/TPGController.h"

#include "store/DataSet.h"
#include "store/DataSource.h"

namespace qv {

DataSet* TPGController::openDataSet() const {
    DataSet* data = Source ? Source->dataSet() : nullptr;
    return data && data->isActive() ? data : nullptr;
}

} // namespace qv
