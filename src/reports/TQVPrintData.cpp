/*
 * Keeps the column setup of a table listing in the settings store and builds the report form that
 * prints it. printsetup stores each of printColumnCount columns as numbered values (Text1,
 * Verweis1, Weite1, Position1, then Text2 …) and falls back to built-in defaults when none is
 * stored. TablePrintForm lays out a title band with date and heading label, a page footer with
 * name, page number and version label, and a detail band with a rule; verweis then adds a caption
 * and a data field for each column. TQVPrintData holds one column setup for the whole process,
 * reads it from settings, checks its field names against the table and prints or previews the
 * form.
 */
#include "reports/TQVPrintData.h"

#include "components/SettingsStore.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>

namespace qv {

namespace printsetup {

namespace {

// valueName("Weite", 3) yields "Weite3".
QString valueName(const char* name, int number) {
    return QString::fromLatin1(name) + QString::number(number);
}

QFont timesNewRoman(double points) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    return font;
}

} // namespace

PrintColumns read(const SettingsStore& store) {
    PrintColumns columns;
    for (int n = 1; n <= printColumnCount; ++n) {
        PrintColumn& column = columns[n - 1];
        // Texts are cut to maxTextLength on reading as well as on writing, so an overlong value in
        // the store never reaches the form.
        column.text = store.readString(Section, valueName("Text", n)).left(maxTextLength);
        column.verweis = store.readString(Section, valueName("Verweis", n)).left(maxTextLength);
        // A missing width or position reads as 0.
        column.weite = store.readInteger(Section, valueName("Weite", n), 0);
        column.position = store.readInteger(Section, valueName("Position", n), 0);
    }
    return columns;
}

void write(SettingsStore& store, const PrintColumns& columns) {
    for (int n = 1; n <= printColumnCount; ++n) {
        const PrintColumn& column = columns[n - 1];
        store.writeString(Section, valueName("Text", n), column.text.left(maxTextLength));
        store.writeString(Section, valueName("Verweis", n), column.verweis.left(maxTextLength));
        store.writeInteger(Section, valueName("Weite", n), column.weite);
        store.writeInteger(Section, valueName("Position", n), column.position);
    }
}

// True as soon as any single value of any column exists; read() then takes every column from the
// store, with missing values empty or 0, so a partly stored setup is never mixed with the
// defaults.
bool isStored(const SettingsStore& store) {
    for (int n = 1; n <= printColumnCount; ++n)
        for (const char* name : {"Text", "Verweis", "Weite", "Position"})
            if (store.hasValue(Section, valueName(name, n)))
                return true;
    return false;
}

// Read with the third value as the left edge and the fourth as the width, the last column ends at
// 614 + 90 = 704; the three trailing entries are empty columns.
PrintColumns defaults() {
    // Fits an A4 page in portrait (about 720 units wide); landscape leaves room.
    return {{{QStringLiteral("Kennzeichen"), QStringLiteral("Kennzeichen"), 8, 90},
             {QStringLiteral("Marke"), QStringLiteral("Marke"), 104, 90},
             {QStringLiteral("Modell"), QStringLiteral("Modell"), 200, 110},
             {QStringLiteral("Fahrer"), QStringLiteral("Fahrer"), 316, 120},
             {QStringLiteral("Status"), QStringLiteral("Status"), 442, 90},
             {QStringLiteral("Erstzulassung"), QStringLiteral("Zulassung"), 538, 70},
             {QStringLiteral("Treibstoff"), QStringLiteral("Treibstoff"), 614, 90},
             {},
             {},
             {}}};
}

// Lines are trimmed, which also drops a trailing carriage return, and blank lines are skipped; a
// file that cannot be opened throws EngineError with its native path.
QStringList readChoiceList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EngineError(
            QStringLiteral("Kann Datei %1 nicht öffnen").arg(QDir::toNativeSeparators(path)));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString field = line.trimmed();
        if (!field.isEmpty())
            lines << field;
    }
    return lines;
}

} // namespace printsetup

// Coordinates are page units; the title band is 81 high so that verweis can place the column
// captions at 45 below the date and heading.
TablePrintForm::TablePrintForm() {
    TPagora& r = report();
    r.Name = QStringLiteral("QVPDReport");
    r.PageFrame.Pen = QPen(Qt::black, 0);
    r.ShowProgress = true;
    m_title = addBand(TBandType::rbTitle, 81);
    auto* date = add<TPGSysData>(m_title, 605, 8, 105, 17);
    date->Data = TPGSysDataType::pgsDate;
    PGLart = add<TPGLabel>(m_title, 88, 8, 65, 17);
    PGLart->Name = QStringLiteral("PGLart");
    PGLart->Font = QFont(QStringLiteral("Arial"));
    PGLart->Font.setPixelSize(16);
    PGLart->Font.setBold(true);
    PGLart->Font.setItalic(true);
    PGLart->Font.Color = Qt::blue;
    PGLart->ParentFont = false;

    TPGBand* footer = addBand(TBandType::rbPageFooter, 41);
    auto* name = add<TPGLabel>(footer, 8, 24, 137, 16);
    name->Caption = QStringLiteral("TQV-PrintData Listendruck");
    name->AutoSize = false;
    name->Font = QFont(QStringLiteral("Times New Roman"));
    name->Font.setPixelSize(9);
    name->ParentFont = false;
    auto* page = add<TPGSysData>(footer, 296, 16, 65, 17);
    page->Data = TPGSysDataType::pgsPageNumber;
    page->Alignment = TPGAlignment::taCenter;
    page->Font = QFont(QStringLiteral("Times New Roman"));
    page->Font.setPixelSize(11);
    page->ParentFont = false;
    PGLabel1 = add<TPGLabel>(footer, 152, 24, 65, 16);
    PGLabel1->Name = QStringLiteral("PGLabel1");
    // PGLabel1 takes the 9-pixel Times New Roman font from the name label beside it.
    PGLabel1->Font = name->Font;
    PGLabel1->ParentFont = false;

    m_detail = addBand(TBandType::rbDetail, 22);
    // The width of 500 is replaced by LinieLaenge in makeForm.
    pglinie = add<TPGShape>(m_detail, 0, 19, 500, 4);
    pglinie->Name = QStringLiteral("pglinie");
    pglinie->setShape(TPGShapeType::pgsHorLine);
    pglinie->Pen = QPen(Qt::black, 1);
}

void TablePrintForm::verweis(const PrintColumns& columns, DataSource* source) {
    for (const PrintColumn& column : columns) {
        auto* caption = add<TPGLabel>(m_title, column.position, 45, 65, 17);
        caption->Caption = column.text;
        caption->Font = printsetup::timesNewRoman(9);
        caption->ParentFont = false;
        // The data field is as wide as the column's width, while its caption stays 65 wide at the
        // same left edge.
        auto* data = add<TPGDBText>(m_detail, column.position, 0, column.weite, 17);
        data->Source = source;
        data->DataField = column.verweis;
        data->AutoSize = false;
        data->Font = printsetup::timesNewRoman(8);
        data->ParentFont = false;
    }
}

QString TQVPrintData::choiceListPath() const {
    // A LanguageCodeLetter of D gives Path/wahl_D.txt.
    return QDir(Path).filePath(QStringLiteral("wahl_%1.txt").arg(LanguageCodeLetter));
}

QString TQVPrintData::helpFilePath() const {
    return QDir(HelpPath).filePath(QStringLiteral("print_%1.rtf").arg(LanguageCodeLetter));
}

PrintColumns& TQVPrintData::columns() {
    // Built from the defaults on first use; every TQVPrintData shares this one setup, and
    // readSetup replaces it as a whole.
    static PrintColumns shared = printsetup::defaults();
    return shared;
}

bool TQVPrintData::readSetup() {
    SettingsStore store;
    // An empty RegPath uses the program's own key; when the store cannot be opened, the shared
    // setup stays as it was.
    if (!store.open(RegPath.isEmpty() ? SettingsStore::ProgramKey : RegPath))
        return false;
    columns() = printsetup::isStored(store) ? printsetup::read(store) : printsetup::defaults();
    return true;
}

bool TQVPrintData::writeSetup() const {
    SettingsStore store;
    if (!store.open(RegPath.isEmpty() ? SettingsStore::ProgramKey : RegPath))
        return false;
    printsetup::write(store, columns());
    // Success depends on close(), so a write that is not committed returns false.
    return store.close();
}

std::unique_ptr<TablePrintForm> TQVPrintData::makeForm(qv::Table& table, DataSource& source) const {
    // Columns with an empty field name are skipped here, and all names are checked before any form
    // is built.
    const PrintColumns& setup = columns();
    // A misnamed field would otherwise print an empty column without a word.
    for (const PrintColumn& column : setup)
        if (!column.verweis.isEmpty() && table.fieldIndex(column.verweis) < 0)
            throw EngineError(QStringLiteral("Feld '%1' nicht gefunden").arg(column.verweis));
    auto form = std::make_unique<TablePrintForm>();
    form->report().Source = &source;
    form->PGLabel1->Caption = QStringLiteral("Version 1.07");
    form->report().Orientation = Orientation;
    form->report().DisplayPrintDialog = PrintDialog;
    form->pglinie->Visible = Linie;
    form->pglinie->Width = LinieLaenge;
    form->verweis(setup, &source);
    return form;
}

void TQVPrintData::PrintTable() {
    // The result is not checked: when settings cannot be opened, the shared setup as it stands is
    // printed.
    readSetup();
    qv::Table table(TablePath, Table);
    table.open();
    DataSource source(&table, nullptr);
    // makeForm throws on an unknown field after the table is already open, before anything is
    // printed.
    std::unique_ptr<TablePrintForm> form = makeForm(table, source);
    if (Print == PrintMode::TQVPrint)
        form->report().Print();
    else
        form->report().Preview();
}

} // namespace qv
