#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class GradientCaption;
class Query;
class Table;

// The texts of the search dialog in one language.
struct SearchDialogTexts {
    QString search, cancel, clear, partOfText, helpFrame, explanation;

    static SearchDialogTexts german();
    static SearchDialogTexts english();
};

// The dialog of TQVSearch: a search text for the field `LData` of the table
// `LTable`, searched whole or as part of the text. "Suchen" copies the
// matching rows into Ergebnis.db and closes the dialog as confirmed, even
// when the search fails (the failure is shown). The dialog closes only
// through its two buttons: no close box, no Escape.
class TQVSearchDialog : public QDialog {
    Q_OBJECT

public:
    explicit TQVSearchDialog(QWidget* parent = nullptr);
    ~TQVSearchDialog() override;

    // The folder of the searched table and of Ergebnis.db.
    void setDatabasePath(const QString& path);
    void applyTexts(bool german);
    // The text of the query that "Suchen" runs with the current input.
    QString searchText() const;

    GradientCaption* Caption = nullptr;
    QLineEdit* ESuchtext = nullptr;
    QCheckBox* CBlike = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    QPushButton* BLoeschen = nullptr;
    QGroupBox* GB = nullptr;
    QLabel* LSText = nullptr;
    QLabel* LTable = nullptr; // hidden: the table to search
    QLabel* LData = nullptr;  // hidden: the field to search in
    Query* QSearch = nullptr;
    Table* TErgebnis = nullptr;

    void BOKClick();
    void BCancelClick();
    void BLoeschenClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void copyResult();
};

} // namespace qv
