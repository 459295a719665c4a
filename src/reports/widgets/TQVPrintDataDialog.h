#pragma once

#include "reports/TQVPrintData.h"

#include <QDialog>
#include <QList>
#include <QStyle>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class DialogService;
class GradientCaption;
class TQVPrintHelpDialog;

// The set-up dialog of the table print: ten rows of field, caption,
// position and width. "OK" takes the rows only when every number in them is
// a whole number; "Cancel" takes nothing.
class TQVPrintDataDialog : public QDialog {
    Q_OBJECT
public:
    // Makes the help window too, with the help text of `owner`.
    TQVPrintDataDialog(const TQVPrintData& owner, DialogService& dialogs,
                       QWidget* parent = nullptr);

    // The rows as the user left them after "OK".
    const PrintColumns& accepted() const { return m_accepted; }

    // Fills the ten rows from `columns`, the field lists from the choice
    // list; a choice list that cannot be read is reported and leaves the
    // lists empty.
    void showColumns(const PrintColumns& columns);

    GradientCaption* Caption = nullptr;
    QLabel* Ldaten = nullptr;
    QLabel* Ltext = nullptr;
    QLabel* Lxkoord = nullptr;
    QLabel* Lwidth = nullptr;
    QLabel* LPath = nullptr;
    QToolButton* TBOK = nullptr;
    QToolButton* TBAbbruch = nullptr;
    QToolButton* TBHilfe = nullptr;
    // A window of the dialog's own, so that it can be used while the dialog
    // is modal.
    TQVPrintHelpDialog* help() const { return m_help; }
    QList<QComboBox*> verweisBoxes;
    QList<QLineEdit*> textEdits, positionEdits, weiteEdits;

private:
    void TBOKClick();
    void TBHilfeClick();
    void setLanguage(const QString& letter);
    QToolButton* addButton(const char* name, const QString& caption, int left,
                           QStyle::StandardPixmap icon);

    TQVPrintHelpDialog* m_help;
    DialogService& m_dialogs;
    PrintColumns m_accepted;
};

} // namespace qv
