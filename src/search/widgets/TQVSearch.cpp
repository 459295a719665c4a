/*
 * Each Execute runs one modal search dialog and hands it the component's colours, Path, Table,
 * Data and language; Table and Data travel through the dialog's hidden labels, and the result is
 * true only when the dialog ends accepted.
 */
#include "search/widgets/TQVSearch.h"

#include "components/widgets/GradientCaption.h"
#include "search/widgets/TQVSearchDialog.h"

#include <QLabel>

namespace qv {

TQVSearch::TQVSearch(QObject* parent) : TQVComponent(identity::TQVSearch, parent) {
}

QWidget* TQVSearch::dialogParent() const {
    auto* widget = qobject_cast<QWidget*>(parent());
    return widget ? widget->window() : nullptr;
}

bool TQVSearch::Execute() {
    TQVSearchDialog dialog(dialogParent());
    dialog.Caption->setColorsFrom(*this);
    dialog.setDatabasePath(m_path);
    dialog.LTable->setText(m_table);
    dialog.LData->setText(m_data);
    dialog.applyTexts(usesGermanTexts());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qv
