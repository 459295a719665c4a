#pragma once

#include "reports/ReportForm.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace qv {

class SettingsStore;
class Table;

// One column of the table print: the field it shows, its caption, its left
// edge and the width of its data text (page units, 1/96 inch).
struct PrintColumn {
    QString verweis;
    QString text;
    int position = 0;
    int weite = 0;
    bool operator==(const PrintColumn&) const = default;
};
constexpr int printColumnCount = 10;
using PrintColumns = std::array<PrintColumn, printColumnCount>;

namespace printsetup {

inline const QString Section = QStringLiteral("Druck");
constexpr int maxTextLength = 60;

// "Text"/"Verweis"/"Weite"/"Position" + n, n = 1 ... 10. Whole numbers read
// as decimal or, after "0x", hexadecimal; missing or unreadable gives 0,
// missing texts are empty; texts are cut to 60 characters.
PrintColumns read(const SettingsStore& store);
void write(SettingsStore& store, const PrintColumns& columns);
// Whether the store holds any column set-up at all (a first start holds none).
bool isStored(const SettingsStore& store);
// What a first start prints: plate, make, model, driver, status ... on an A4 page.
PrintColumns defaults();

// The lines of the field choice list; throws EngineError
// "Kann Datei %s nicht öffnen" when the file cannot be read.
QStringList readChoiceList(const QString& path);

} // namespace printsetup

// The print form: a title band with date, title and the column captions, a
// detail band with one data text per column and the line under each row, a
// page footer with the component's name, the page number and its version.
class TablePrintForm : public ReportForm {
public:
    TablePrintForm();

    TPGBand* title() const { return m_title; }
    TPGBand* detail() const { return m_detail; }
    TPGLabel* PGLart = nullptr;
    TPGLabel* PGLabel1 = nullptr;
    TPGShape* pglinie = nullptr;

    // Adds the captions and data texts of all ten columns, also empty ones;
    // the data texts read `source`.
    void verweis(const PrintColumns& columns, DataSource* source);

private:
    TPGBand* m_title = nullptr;
    TPGBand* m_detail = nullptr;
};

// Prints any table as a plain list of up to ten columns, set up once by the
// user and kept in the settings store (section "Druck").
class TQVPrintData {
public:
    enum class PrintMode { TQVPreview, TQVPrint };

    QString LanguageCodeLetter = QStringLiteral("D");
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    bool Linie = true;
    int LinieLaenge = 500;
    bool PrintDialog = false;
    QString Path;    // folder of the field choice list
    QString RegPath; // key of the settings store
    PrintMode Print = PrintMode::TQVPreview;
    QString Table;     // the table to print ("Master.db", "Ergebnis.db")
    QString TablePath; // its folder
    QString HelpPath;  // folder of the help text

    QString choiceListPath() const;
    QString helpFilePath() const;

    // The set-up in memory, shared by every instance of the program.
    static PrintColumns& columns();
    // Reads the set-up from the settings store; a store without any set-up
    // gives the defaults. False when the store could not be opened.
    bool readSetup();
    // Writes the set-up in memory to the settings store; false when the
    // store could not be written.
    bool writeSetup() const;

    // Builds the print form over `table` (open) with the set-up in memory.
    // Throws EngineError "Feld '%s' nicht gefunden" when a column names no
    // field of the table, before anything is drawn.
    std::unique_ptr<TablePrintForm> makeForm(qv::Table& table, DataSource& source) const;

    // The whole print: reads the set-up, opens `Table` in `TablePath`,
    // previews or prints. Errors of the table engine pass on.
    void PrintTable();
};

} // namespace qv
