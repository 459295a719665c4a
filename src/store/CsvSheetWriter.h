#pragma once

#include "store/SheetCell.h"

#include <QFile>
#include <string>

namespace qv {

// CSV as German spreadsheets read it: UTF-8 with a byte-order mark,
// semicolons between fields, decimal comma, dates DD.MM.YYYY, money with two
// decimals, logicals "Ja"/"Nein", a field with a separator, quote or line
// break in quotes (quotes doubled), lines ending in CR LF.
class CsvSheetWriter : public SheetWriter {
public:
    explicit CsvSheetWriter(const QString& path);
    void begin(const FieldList& columns) override;
    void addRow(const SheetCell* cells) override;
    void finish() override;

    // The text of one cell as this writer puts it (quoted if needed).
    static void appendCell(std::string& out, const FieldDef& field, const SheetCell& cell);

private:
    void flushIfFull();
    void flush();

    QFile m_file;
    FieldList m_columns;
    std::string m_buffer;
};

} // namespace qv
