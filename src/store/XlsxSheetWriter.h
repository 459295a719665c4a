#pragma once

#include "store/SheetCell.h"

#include <QByteArray>
#include <QList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qv {

// An XLSX workbook of one sheet: numbers as numbers, dates as dates shown
// DD.MM.YYYY, money with two decimals, logicals as truth values, the header
// row frozen and every column as wide as its widest value. Rows are written
// through to a temporary file as they come, so a million rows need little
// memory.
class XlsxSheetWriter : public SheetWriter {
public:
    static constexpr qint64 MaxRows = 1048575; // the sheet's rows below the header

    explicit XlsxSheetWriter(const QString& path);
    ~XlsxSheetWriter() override;
    void begin(const FieldList& columns) override;
    void addRow(const SheetCell* cells) override;
    void finish() override;

private:
    void writeCell(int column, const FieldDef& field, const SheetCell& cell);
    void writeText(int column, const char* text, int length);
    void widen(int column, int characters);

    QByteArray m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_integer = nullptr;
    FieldList m_columns;
    QList<int> m_widths;
    quint32 m_row = 0;
};

} // namespace qv
