#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace qv {

class TQVComponent;

// The one way by which the program shows message boxes and file and folder
// dialogs. The installed service is reached through instance(); tests install
// a service of their own that answers every prompt.
class DialogService {
public:
    // The icon kind; it also sets the caption of the box (captionFor()).
    enum class Icon { Warning, Error, Information, Confirmation, Plain };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    // The button pressed. Closing the box by its close box or Escape counts as
    // its cancelling button: Cancel, No, or OK for a box with OK alone.
    enum class Button { Ok, Cancel, Yes, No };

    struct Message {
        Icon icon = Icon::Information;
        QString caption;
        QString text;
        Buttons buttons = Buttons::Ok;
        QWidget* parent = nullptr;
    };

    struct FileRequest {
        QString caption;
        QString filter;        // Qt style: "QV-Abfragen (*.qvq)"
        QString defaultSuffix; // appended to a typed name without suffix: "qvq"
        QString startFolder;   // empty: where the file dialog opens by default
        QWidget* parent = nullptr;
    };

    struct FolderRequest {
        QString startFolder;
        // The folder chooser component that asks: its language letter and
        // caption colours dress the dialog. May be null.
        const TQVComponent* chooser = nullptr;
        QWidget* parent = nullptr;
    };

    virtual ~DialogService();

    // The installed service; the widget service unless another was installed.
    static DialogService& instance();
    // Installs `service`; null brings back the widget service.
    static void install(std::unique_ptr<DialogService> service);

    // "Warnung", "Fehler", "Information", "Bestätigen"; a plain message
    // carries the application's name.
    static QString captionFor(Icon icon);
    // The buttons that end a box of `buttons`, the default one first.
    static QList<Button> buttonsOf(Buttons buttons);
    // The button that closing the box without a choice gives.
    static Button cancelButtonOf(Buttons buttons);

    // A box with the caption of its icon kind.
    Button message(Icon icon, const QString& text, Buttons buttons = Buttons::Ok,
                   QWidget* parent = nullptr);
    void warning(const QString& text, QWidget* parent = nullptr);
    void error(const QString& text, QWidget* parent = nullptr);
    void information(const QString& text, QWidget* parent = nullptr);
    // A confirmation with OK and Cancel; true when OK was pressed.
    bool confirm(const QString& text, QWidget* parent = nullptr);

    virtual Button showMessage(const Message& message) = 0;
    // The chosen file, or nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // The chosen folder, or nullopt when the user cancelled.
    virtual std::optional<QString> chooseFolder(const FolderRequest& request) = 0;
};

} // namespace qv
