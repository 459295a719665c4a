#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace qv {

// Reads the rich text of the help files, tips and information texts into a
// QTextDocument, replacing its content.
//
// Understood: paragraphs with alignment, indents, spacing and tab stops;
// bold, italic, underline, strike-out, font, size, colours, super- and
// subscript (also raised and lowered text), hidden text and tracked
// deletions (left out); the special characters and \'hh bytes in the
// document's code page (Windows-1252 unless \ansicpg or a font's charset says
// otherwise), \uN with its \ucN fallback; hyperlink fields; tables as real
// tables, cells placed by their right edges (merged cells span columns);
// list numbers as written before an item, or else made from the list
// definitions (\listtable, \ls) or the paragraph numbering (\pn); text
// boxes of shapes; footnote marks (the notes themselves are left out).
// Pictures, headers, footers, style sheets, document information and every
// ignorable or unknown destination are skipped; unknown control words are
// ignored.
//
// Data that does not start with an RTF header is shown as plain text (UTF-8,
// else Windows-1252), as the rich-text views of the platform did.
//
// Damaged RTF (unbalanced braces, cut off) never stops the reader: the
// document gets everything readable. The result tells whether the data was
// complete; when it was not, *error says so in German.
bool loadRtf(QTextDocument& document, const QByteArray& rtf, QString* error = nullptr);

// Reads a file with loadRtf. Returns false, with a German message naming the
// file in *error and an empty document, only when the file cannot be read. A
// damaged file still returns true and shows what could be read; the views
// should show it rather than nothing.
bool loadRtfFile(QTextDocument& document, const QString& path, QString* error = nullptr);

// The RTF as HTML, for views and exports that take HTML.
QString rtfToHtml(const QByteArray& rtf);

} // namespace qv
