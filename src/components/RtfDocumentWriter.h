#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextTable;

namespace qv {

// Builds a QTextDocument from the stream of text runs, paragraph ends and
// table cells that the RTF reader produces. Paragraph breaks are written
// lazily, so a paragraph mark right before a cell end or the end of the text
// leaves no empty paragraph behind. Table rows become rows of a QTextTable;
// the table grows as rows and cells arrive, so a malformed row cannot index
// past its end. Cells are placed by their right edges (\cellx): a row written
// with fewer, wider cells gets merged cells under the right columns, and a
// row with an edge the table lacks splits that column in the rows above.
class RtfDocumentWriter {
public:
    explicit RtfDocumentWriter(QTextDocument& document);

    // `inTable` tells whether the text belongs to a table cell; text outside
    // a table after one ends the table.
    void appendText(const QString& text, const QTextCharFormat& format, bool inTable);
    void endParagraph(const QTextBlockFormat& format, bool inTable);
    // The right edges of the cells of the row being defined, in twips; a
    // table takes its column widths from the row that starts it.
    void defineRow(const QList<int>& cellEdges);
    void endCell(const QTextBlockFormat& format);
    void endRow();
    // Writes what is still pending; the last paragraph gets `format`.
    void finish(const QTextBlockFormat& format);

private:
    void prepareForContent(bool inTable);
    void ensureTable();
    void enterCurrentCell();
    void closeTable();
    void flushRun();
    void layOutRow();
    void addColumnEdge(int edge);
    int columnOfEdge(int edge) const;
    void updateColumnWidths();

    QTextCursor cursor_;
    QString run_;
    QTextCharFormat runFormat_;
    bool pendingBreak_ = false;
    QTextTable* table_ = nullptr;
    int row_ = 0;
    int column_ = 0;
    bool cellChanged_ = false;
    QList<int> cellEdges_;
    // The right edges of the table's columns, in twips, when every row came
    // with edges in order; empty otherwise (cell i is then column i).
    QList<int> columnEdges_;
    QList<int> rowColumns_; // the first column of each cell of the current row
    int laidOutRow_ = -1;
};

} // namespace qv
