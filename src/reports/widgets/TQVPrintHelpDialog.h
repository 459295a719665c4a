#pragma once

#include <QDialog>

class QTextEdit;
class QToolButton;

namespace qv {

// The help window of the table print's set-up: the help text as rich text
// and a button that closes the window. It is shown beside the set-up dialog,
// not modal.
class TQVPrintHelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit TQVPrintHelpDialog(QWidget* parent = nullptr);

    // Loads the help file; a file that cannot be read leaves the text empty.
    void loadHelp(const QString& path);
    // "D": German captions; any other letter English ones.
    void setLanguage(const QString& letter);

    QTextEdit* RichEdit = nullptr;
    QToolButton* TBBack = nullptr;
};

} // namespace qv
