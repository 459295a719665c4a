#pragma once

#include "store/FieldDef.h"

#include <QtGlobal>

namespace qv {

// One value on its way into a spreadsheet file, as the table holds it: dates
// as ISO text, logicals as 0/1. Text is UTF-8 and valid until the next row.
struct SheetCell {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0.0;
    const char* text = nullptr;
    int length = 0;
};

// A spreadsheet file being written: one header line of field names, then the
// rows, each with one cell per column.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual void begin(const FieldList& columns) = 0;
    virtual void addRow(const SheetCell* cells) = 0;
    // Completes the file; throws EngineError.
    virtual void finish() = 0;
};

} // namespace qv
