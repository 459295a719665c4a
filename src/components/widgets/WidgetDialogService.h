#pragma once

#include "components/widgets/DialogService.h"

namespace qv {

// The dialog service of the running program: QMessageBox and QFileDialog,
// modal to the given parent or else to the active window.
class WidgetDialogService : public DialogService {
public:
    Button showMessage(const Message& message) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;
};

} // namespace qv
