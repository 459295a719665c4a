#include "components/RtfDocumentWriter.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace qv {

namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
constexpr int kMaxColumns = 64;         // RTF rows hold at most 63 cells

constexpr int kEdgeTolerance = 20; // twips: edges this close are one edge

bool edgesInOrder(const QList<int>& edges) {
    int left = 0;
    for (const int edge : edges) {
        if (edge <= left)
            return false;
        left = edge;
    }
    return !edges.isEmpty();
}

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

RtfDocumentWriter::RtfDocumentWriter(QTextDocument& document) : cursor_(&document) {
    cursor_.movePosition(QTextCursor::End);
}

void RtfDocumentWriter::appendText(const QString& text, const QTextCharFormat& format,
                                   bool inTable) {
    if (text.isEmpty())
        return;
    prepareForContent(inTable);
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

void RtfDocumentWriter::defineRow(const QList<int>& cellEdges) {
    cellEdges_ = cellEdges;
}

void RtfDocumentWriter::endCell(const QTextBlockFormat& format) {
    ensureTable();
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
        cursor_.insertBlock(QTextBlockFormat(), runFormat_);
        pendingBreak_ = false;
    }
}

void RtfDocumentWriter::ensureTable() {
    if (table_)
        return;
    flushRun();
    const int columns = qBound(1, static_cast<int>(cellEdges_.size()), kMaxColumns);
    table_ = cursor_.insertTable(1, columns, tableFormat(cellEdges_));
    columnEdges_.clear();
    if (edgesInOrder(cellEdges_) && cellEdges_.size() <= kMaxColumns)
        columnEdges_ = cellEdges_;
    laidOutRow_ = -1;
    row_ = 0;
    column_ = 0;
    cellChanged_ = false;
    pendingBreak_ = false;
}

int RtfDocumentWriter::columnOfEdge(int edge) const {
    for (int i = 0; i < columnEdges_.size(); ++i) {
        if (qAbs(columnEdges_[i] - edge) <= kEdgeTolerance)
            return i;
    }
    return -1;
}

// Splits the column that `edge` falls into: the column keeps its left part
// up to `edge`, a new column after it takes the rest, and the cells above
// that ended with the column now end with the new one.
void RtfDocumentWriter::addColumnEdge(int edge) {
    if (columnEdges_.size() >= kMaxColumns)
        return;
    const int split = int(std::lower_bound(columnEdges_.cbegin(), columnEdges_.cend(), edge) -
                          columnEdges_.cbegin());
    if (split == columnEdges_.size()) {
        table_->appendColumns(1);
        columnEdges_.append(edge);
        return;
    }
    // Cells reaching past the split widen by themselves; those ending with
    // the split column are merged with their new neighbour.
    QList<std::pair<int, int>> endingHere; // row, first column
    for (int r = 0; r < table_->rows(); ++r) {
        const QTextTableCell cell = table_->cellAt(r, split);
        if (cell.row() == r && cell.column() + cell.columnSpan() - 1 == split)
            endingHere.append({r, cell.column()});
    }
    table_->insertColumns(split + 1, 1);
    columnEdges_.insert(split, edge);
    for (const auto& [r, first] : std::as_const(endingHere)) {
        const QTextTableCell cell = table_->cellAt(r, first);
        table_->mergeCells(r, first, 1, cell.columnSpan() + 1);
    }
}

void RtfDocumentWriter::updateColumnWidths() {
    QTextTableFormat format = table_->format();
    QList<QTextLength> widths;
    int left = 0;
    for (const int edge : std::as_const(columnEdges_)) {
        widths.append(QTextLength(QTextLength::FixedLength, (edge - left) / kTwipsPerPixel));
        left = edge;
    }
    format.setColumnWidthConstraints(widths);
    table_->setFormat(format);
}

// Places the cells of a new row by their right edges: each cell starts at
// the column after the previous cell's edge and spans the columns up to its
// own edge.
void RtfDocumentWriter::layOutRow() {
    laidOutRow_ = row_;
    rowColumns_.clear();
    if (columnEdges_.isEmpty() || !edgesInOrder(cellEdges_) || cellEdges_.size() > kMaxColumns)
        return;
    bool added = false;
    for (const int edge : std::as_const(cellEdges_)) {
        if (columnOfEdge(edge) < 0) {
            addColumnEdge(edge);
            added = true;
        }
    }
    if (added)
        updateColumnWidths();
    if (row_ >= table_->rows())
        table_->appendRows(row_ - table_->rows() + 1);
    int first = 0;
    for (const int edge : std::as_const(cellEdges_)) {
        const int last = columnOfEdge(edge);
        if (last < first)
            break;
        rowColumns_.append(first);
        if (last > first)
            table_->mergeCells(row_, first, 1, last - first + 1);
        first = last + 1;
    }
}

void RtfDocumentWriter::enterCurrentCell() {
    flushRun();
    if (laidOutRow_ != row_)
        layOutRow();
    column_ = qMin(column_, kMaxColumns - 1); // surplus cells share the last one
    // A cell beyond the row's definition goes to the column after the last
    // defined one.
    int column = column_;
    if (!rowColumns_.isEmpty()) {
        const QTextTableCell lastDefined =
            table_->cellAt(row_, rowColumns_.value(column_, rowColumns_.last()));
        column = column_ < rowColumns_.size() ? rowColumns_[column_]
                                              : lastDefined.column() + lastDefined.columnSpan() +
                                                    (column_ - int(rowColumns_.size()));
        column = qMin(column, kMaxColumns - 1);
    }
    if (row_ >= table_->rows())
        table_->appendRows(row_ - table_->rows() + 1);
    if (column >= table_->columns())
        table_->appendColumns(column - table_->columns() + 1);
    cursor_ = table_->cellAt(row_, column).lastCursorPosition();
    cellChanged_ = false;
    pendingBreak_ = false;
}

void RtfDocumentWriter::closeTable() {
    flushRun();
    cursor_ = table_->lastCursorPosition();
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
