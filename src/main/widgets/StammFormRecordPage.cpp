// The frame of the record pages of the main window: the navigator on top, the
// fields below it in a scroll area of their own.
#include "components/widgets/DBNavigator.h"
#include "main/widgets/StammFormLayout.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace qv::stammform {

QWidget* recordPage(DBNavigator* navigator, const char* scrollName, QWidget* fields) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(scrollName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(fields);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(navigator);
    layout->addWidget(scroll, 1);
    return page;
}

} // namespace qv::stammform
