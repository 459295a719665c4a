/*
 * Opens the information window in the component's language. usesGermanTexts chooses both the tab
 * and button texts and the letter of the file names read from the component's folder.
 */
#include "components/widgets/TQVInformation.h"

#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVInformationDialog.h"

#include <QWidget>

namespace qv {

TQVInformation::TQVInformation(QObject* parent) : TQVComponent(identity::TQVInformation, parent) {
}

void TQVInformation::Execute() {
    QWidget* owner = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        owner = widget->window();
    // The dialog is created on the stack and the call returns only after the user closes it.
    TQVInformationDialog dialog(owner);
    dialog.Caption->setColorsFrom(*this);
    const bool german = usesGermanTexts();
    dialog.applyTexts(german ? InformationTexts::german() : InformationTexts::english());
    dialog.loadTexts(m_path, german ? German : English);
    dialog.exec();
}

} // namespace qv
