#pragma once

#include "evaluations/FuelStatement.h"
#include "evaluations/RefuellingImport.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qv {

// The import of refuellings from a CSV statement: shows the first rows,
// offers the guessed separator, decimal mark, date format and the meaning
// of each column for correction, lists the rows that fail the checks with
// their reason, and writes the good rows in one transaction.
class TImportForm : public QDialog {
    Q_OBJECT
public:
    TImportForm(const QString& folder, QWidget* parent = nullptr);

    // Asks for the statement through the dialog service and reads it.
    bool chooseFile();
    // Reads the statement and guesses its layout; false (message shown) when
    // the file cannot be read.
    bool load(const QString& path);
    const refuellingimport::Plan& plan() const { return m_plan; }
    statement::Layout layout() const;

    QLabel* LDatei = nullptr;
    QComboBox* CBTrennzeichen = nullptr;
    QComboBox* CBDezimalzeichen = nullptr;
    QComboBox* CBDatumsformat = nullptr;
    QTableWidget* TWVorschau = nullptr;
    QList<QComboBox*> CBSpalten; // "CBSpalte0", ... one a column
    QPushButton* BtnPruefen = nullptr;
    QLabel* LErgebnis = nullptr;
    QListWidget* LBAbgelehnt = nullptr;
    QPushButton* BtnEinlesen = nullptr;
    QPushButton* BtnAbbrechen = nullptr;

    void PruefenClick();
    void EinlesenClick();

private:
    void reparse();
    void showSheet(const statement::Layout& guessed);
    void mappingChanged();

    QString m_folder;
    QString m_text;
    statement::Sheet m_sheet;
    refuellingimport::Plan m_plan;
    bool m_checked = false;
    QFormLayout* m_mapping = nullptr;
    bool m_updating = false;
};

} // namespace qv
