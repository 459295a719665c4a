/*
 * Shows the program's messages, file choosers and folder chooser as modal Qt dialogs, each
 * parented by parentOr. Messages map the service's icon and button enums onto a QMessageBox with
 * German button texts, and the clicked widget is translated back into the service's Button.
 * Opening and saving share one QFileDialog runner that differs only in its accept and file mode.
 * File and folder choices give nullopt when the dialog is not accepted.
 */
#include "components/widgets/WidgetDialogService.h"

#include "components/TQVComponent.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVPathDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qv {

namespace {

// The given parent wins, then an open modal dialog, so a new box is stacked on that dialog; with
// neither open, QApplication::activeWindow may give null.
QWidget* parentOr(QWidget* parent) {
    if (parent)
        return parent;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Plain, and any value the switch does not list, gives a box without an icon.
QMessageBox::Icon boxIcon(DialogService::Icon icon) {
    switch (icon) {
    case DialogService::Icon::Warning:
        return QMessageBox::Warning;
    case DialogService::Icon::Error:
        return QMessageBox::Critical;
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::Confirmation:
        return QMessageBox::Question;
    case DialogService::Icon::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QString buttonText(DialogService::Button button) {
    switch (button) {
    case DialogService::Button::Ok:
        return QStringLiteral("OK");
    case DialogService::Button::Cancel:
        return QStringLiteral("Abbrechen");
    case DialogService::Button::Yes:
        return QStringLiteral("Ja");
    case DialogService::Button::No:
        return QStringLiteral("Nein");
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(DialogService::Button button) {
    switch (button) {
    case DialogService::Button::Ok:
        return QMessageBox::AcceptRole;
    case DialogService::Button::Cancel:
        return QMessageBox::RejectRole;
    case DialogService::Button::Yes:
        return QMessageBox::YesRole;
    case DialogService::Button::No:
        return QMessageBox::NoRole;
    }
    return QMessageBox::AcceptRole;
}

// Texts of the program separate their lines by a carriage return alone, which
// a label would not break.
QString displayText(QString text) {
    // CRLF is replaced first so that it becomes one line break and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString bareSuffix(QString suffix) {
    // Strips any leading run of '*' and '.' characters, so "*.csv" becomes "csv".
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}

std::optional<QString> runFileDialog(const DialogService::FileRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parentOr(request.parent), request.caption, request.startFolder,
                       request.filter);
    dialog.setAcceptMode(mode);
    // Saving accepts a new file name, while opening accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(bareSuffix(request.defaultSuffix));
    // A rejected dialog, or an accepted one without a selection, gives nullopt; otherwise the
    // result is the first selected path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

DialogService::Button WidgetDialogService::showMessage(const Message& message) {
    QMessageBox box(boxIcon(message.icon), message.caption, displayText(message.text),
                    QMessageBox::NoButton, parentOr(message.parent));
    // The first button in the list becomes the default and the last the escape button. For a list
    // Yes, No, Enter answers Yes and Escape answers No.
    const QList<Button> buttons = buttonsOf(message.buttons);
    QList<QAbstractButton*> widgets;
    for (Button button : buttons)
        widgets.append(box.addButton(buttonText(button), buttonRole(button)));
    box.setDefaultButton(qobject_cast<QPushButton*>(widgets.constFirst()));
    box.setEscapeButton(widgets.constLast());
    box.exec();
    // The clicked widget is matched by position against the added buttons. If the box closed
    // without a recognised click, cancelButtonOf supplies the answer.
    const qsizetype index = widgets.indexOf(box.clickedButton());
    return index >= 0 ? buttons.at(index) : cancelButtonOf(message.buttons);
}

std::optional<QString> WidgetDialogService::openFile(const FileRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> WidgetDialogService::saveFile(const FileRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QString> WidgetDialogService::chooseFolder(const FolderRequest& request) {
    TQVPathDialog dialog(parentOr(request.parent));
    // Without a chooser component the texts are German. A given chooser decides the language and
    // lends the dialog's caption its colours.
    const bool german = !request.chooser || request.chooser->usesGermanTexts();
    dialog.applyTexts(german ? PathDialogTexts::german() : PathDialogTexts::english());
    if (request.chooser)
        dialog.Caption->setColorsFrom(*request.chooser);
    // A start folder that no longer exists leaves the dialog where it starts.
    dialog.openFolder(request.startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.currentFolder();
}

} // namespace qv
