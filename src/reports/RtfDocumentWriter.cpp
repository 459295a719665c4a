/*
 * Builds a QTextDocument from a stream of formatted text pieces, paragraph marks and table cell
 * and row ends, in the order the reader sends them. Text with one format is gathered into a run
 * and inserted only when the format changes or structure follows. A paragraph mark only sets the
 * block format and leaves a new block pending, which the next content inserts, so the last mark
 * adds no empty block. Tables are made on the first cell content and left again when text outside
 * a table arrives.
 */
#include "reports/RtfDocumentWriter.h"

#include <QTextDocument>
#include <QTextTable>

namespace qv {

namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
constexpr int kMaxColumns = 64;         // RTF rows hold at most 63 cells

// Cell edges are right edges in twips, counted from the row start. Edges 1440 and 2880 give two
// columns of 96 pixels each. A first edge at 0 or below also drops all widths.
QTextTableFormat tableFormat(const QList<int>& cellEdges) {
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(3);
    format.setCellSpacing(0);
    QList<QTextLength> widths;
    int left = 0;
    for (const int edge : cellEdges.first(qMin<qsizetype>(cellEdges.size(), kMaxColumns))) {
        if (edge <= left) {
            widths.clear(); // edges out of order: let the layout share the width
            break;
        }
        widths.append(QTextLength(QTextLength::FixedLength, (edge - left) / kTwipsPerPixel));
        left = edge;
    }
    if (!widths.isEmpty())
        format.setColumnWidthConstraints(widths);
    return format;
}

} // namespace

// Content is appended after whatever the document already holds.
RtfDocumentWriter::RtfDocumentWriter(QTextDocument& document) : cursor_(&document) {
    cursor_.movePosition(QTextCursor::End);
}

void RtfDocumentWriter::appendText(const QString& text, const QTextCharFormat& format,
                                   bool inTable) {
    if (text.isEmpty())
        return;
    prepareForContent(inTable);
    // An empty text never reaches this point, so it cannot split a run.
    if (format != runFormat_) {
        flushRun();
        runFormat_ = format;
    }
    run_ += text;
}

void RtfDocumentWriter::endParagraph(const QTextBlockFormat& format, bool inTable) {
    prepareForContent(inTable);
    flushRun();
    cursor_.setBlockFormat(format);
    pendingBreak_ = true;
}

// The edges only matter when ensureTable makes a table; a table already open keeps its widths.
void RtfDocumentWriter::defineRow(const QList<int>& cellEdges) {
    cellEdges_ = cellEdges;
}

void RtfDocumentWriter::endCell(const QTextBlockFormat& format) {
    ensureTable();
    // The cell is entered lazily, so a cell end with no content still moves to the next column.
    if (cellChanged_)
        enterCurrentCell();
    flushRun();
    // A paragraph mark just before the cell end already set the format and
    // must not add an empty paragraph to the cell.
    if (!pendingBreak_)
        cursor_.setBlockFormat(format);
    pendingBreak_ = false;
    ++column_;
    cellChanged_ = true;
}

void RtfDocumentWriter::endRow() {
    if (!table_)
        return;
    flushRun();
    pendingBreak_ = false;
    ++row_;
    column_ = 0;
    cellChanged_ = true;
}

void RtfDocumentWriter::finish(const QTextBlockFormat& format) {
    flushRun();
    // Inside a table, or on an empty last block, the format is left alone.
    if (!pendingBreak_ && !table_ && !cursor_.block().text().isEmpty())
        cursor_.setBlockFormat(format);
    pendingBreak_ = false;
}

void RtfDocumentWriter::prepareForContent(bool inTable) {
    if (inTable) {
        ensureTable();
        if (cellChanged_)
            enterCurrentCell();
    } else if (table_) {
        closeTable();
    }
    if (pendingBreak_) {
        flushRun();
        // The new block takes the last run's character format, so an empty paragraph keeps its
        // height.
        cursor_.insertBlock(QTextBlockFormat(), runFormat_);
        pendingBreak_ = false;
    }
}

void RtfDocumentWriter::ensureTable() {
    if (table_)
        return;
    flushRun();
    // A row without cell edges still gets one column.
    const int columns = qBound(1, static_cast<int>(cellEdges_.size()), kMaxColumns);
    table_ = cursor_.insertTable(1, columns, tableFormat(cellEdges_));
    row_ = 0;
    column_ = 0;
    cellChanged_ = false;
    pendingBreak_ = false;
}

void RtfDocumentWriter::enterCurrentCell() {
    flushRun();
    // Rows and columns grow on demand, so a row with more cells than the first widens the table.
    column_ = qMin(column_, kMaxColumns - 1); // surplus cells share the last one
    if (row_ >= table_->rows())
        table_->appendRows(row_ - table_->rows() + 1);
    if (column_ >= table_->columns())
        table_->appendColumns(column_ - table_->columns() + 1);
    cursor_ = table_->cellAt(row_, column_).lastCursorPosition();
    cellChanged_ = false;
    pendingBreak_ = false;
}

void RtfDocumentWriter::closeTable() {
    flushRun();
    cursor_ = table_->lastCursorPosition();
    // The cursor moves to the block just after the table, where text outside it continues.
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    pendingBreak_ = false;
}

void RtfDocumentWriter::flushRun() {
    if (run_.isEmpty())
        return;
    cursor_.insertText(run_, runFormat_);
    run_.clear();
}

} // namespace qv
