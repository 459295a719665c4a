#include "components/widgets/InputErrorReport.h"

#include "components/widgets/DialogService.h"

namespace qv::inputerror {

namespace {
int shown = 0;
}

void show(const QString& message, QWidget* parent) {
    ++shown;
    DialogService::instance().error(message, parent);
}

int shownCount() {
    return shown;
}

} // namespace qv::inputerror
