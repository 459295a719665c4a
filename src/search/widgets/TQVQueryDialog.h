#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace qv {

class GradientCaption;
class Query;
class Table;
class TQVQueryHelpDialog;

// The texts of the query dialog in one language.
struct QueryDialogTexts {
    QString execute, test, cancel, helpHint, textsHint, explanation;
    QString errorLine1, errorLine2, errorLine3, success;
    QString loadCaption, saveCaption, saveFailed; // saveFailed: %1 is the file

    static QueryDialogTexts german();
    static QueryDialogTexts english();
};

// The dialog of TQVQuery: the query editor `QText` with test, run and
// cancel, query files (*.qvq) and the two help views. Running copies the
// result into Ergebnis.db and closes the dialog, whatever the copy does. The
// dialog closes only through "Ausführen" and "Abbruch": no close box, no
// Escape.
class TQVQueryDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVQueryDialog(QWidget* parent = nullptr);
    ~TQVQueryDialog() override;

    void setHelpWindow(TQVQueryHelpDialog* help) { m_help = help; }
    TQVQueryHelpDialog* helpWindow() const { return m_help; }
    // The folder of the queried tables and of Ergebnis.db.
    void setDatabasePath(const QString& path);
    void applyTexts(bool german);
    const QueryDialogTexts& texts() const { return m_texts; }

    // Runs the text of the editor in QSuche; a failure shows the error box
    // and sets the error flag, a success clears it.
    void Querieren();
    bool queryFailed() const { return m_queryFailed; }

    GradientCaption* Caption = nullptr;
    QLabel* LQuery = nullptr;
    QToolButton* TBOpen = nullptr;
    QToolButton* TBSave = nullptr;
    QToolButton* TBHelp = nullptr;
    QToolButton* TBTexte = nullptr;
    QPlainTextEdit* QText = nullptr;
    QToolButton* TBTestQuery = nullptr;
    QToolButton* TBExecute = nullptr;
    QToolButton* TBCancel = nullptr;
    Query* QSuche = nullptr;
    Table* TErgebnis = nullptr;

    void TBTestQueryClick();
    void TBExecuteClick();
    void TBCancelClick();
    void TBOpenClick();
    void TBSaveClick();
    void TBHelpClick();
    void TBTexteClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void replaceQueryText(const QString& text);

    QueryDialogTexts m_texts;
    TQVQueryHelpDialog* m_help = nullptr;
    bool m_queryFailed = false;
    // The file dialogs open on the last chosen file, within one dialog.
    QString m_lastOpenFile;
    QString m_lastSaveFile;
};

} // namespace qv
