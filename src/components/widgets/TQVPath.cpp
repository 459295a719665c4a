/*
 * Asks the dialog service for a folder, starting at the stored path and shown over the parent's
 * window when the parent is a widget.
 */
#include "components/widgets/TQVPath.h"

#include "components/widgets/DialogService.h"

#include <QWidget>

namespace qv {

TQVPath::TQVPath(QObject* parent) : TQVComponent(identity::TQVPath, parent) {
}

bool TQVPath::Execute() {
    DialogService::FolderRequest request;
    request.startFolder = m_path;
    request.chooser = this;
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        request.parent = widget->window();
    const std::optional<QString> folder = DialogService::instance().chooseFolder(request);
    // No folder came back: the stored path stays as it was and the call reports false.
    if (!folder)
        return false;
    m_path = *folder;
    return true;
}

} // namespace qv
