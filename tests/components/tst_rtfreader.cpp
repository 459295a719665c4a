/*
 * Tests loadRtf, loadRtfFile and rtfToHtml, which read RTF or plain text into a QTextDocument.
 * Input is either built with rtf(), which wraps a body in a header with a two-font table and a
 * colour table, or loaded from a fixture in the test data folder. The resulting document is
 * inspected through helpers: blockTexts for the text, formatProperty for the format at a word, and
 * firstTable and cellText for tables. loadRtf returns whether the input was read to its proper
 * end, and the malformed-input tests check that flag against an error text that is empty exactly
 * when it is true. Lengths given in twips are compared as pixels at 15 twips per pixel.
 */
#include "components/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

using namespace qv;

namespace {

// Colour entry 0 is empty, meaning automatic, entry 1 is red and entry 2 blue; \deff0 makes Arial
// the default font.
QByteArray rtf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
           body + "}";
}

// The text of every block in document order, table cells included, joined
// by line feeds. Unlike toPlainText() this keeps line separators as they are.
QString blockTexts(const QTextDocument& document) {
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts.join(u'\n');
}

// complete receives loadRtf's result, true only when the input was read to its proper end.
QString readText(const QByteArray& data, bool* complete = nullptr) {
    QTextDocument document;
    const bool ok = loadRtf(document, data);
    if (complete)
        *complete = ok;
    return blockTexts(document);
}

// A missing word yields a null cursor. The warning prints the whole document text, so a failing
// row shows what was actually read.
QTextCursor find(const QTextDocument& document, const QString& word) {
    const QTextCursor found = document.find(word);
    if (found.isNull())
        qWarning("\"%s\" not found in: %s", qPrintable(word), qPrintable(blockTexts(document)));
    return found;
}

// A property of the word's first character, or of its paragraph, as text.
QString formatProperty(const QTextDocument& document, const QString& word, const QString& name) {
    QTextCursor cursor = find(document, word);
    if (cursor.isNull())
        return QStringLiteral("<missing>");
    // charFormat() gives the format of the character before the cursor, so one past the selection
    // start reads the word's first character.
    cursor.setPosition(cursor.selectionStart() + 1);
    const QTextCharFormat c = cursor.charFormat();
    const QTextBlockFormat b = cursor.blockFormat();
    // A missing brush is reported as "none", which is how the automatic colour appears.
    const auto brush = [](const QBrush& brush) {
        return brush.style() == Qt::NoBrush ? QStringLiteral("none") : brush.color().name();
    };
    // Booleans come back as "0" or "1" to match the rows' strings. Bold counts any weight from
    // Bold up.
    if (name == u"bold")
        return QString::number(c.fontWeight() >= QFont::Bold);
    if (name == u"italic")
        return QString::number(c.fontItalic());
    if (name == u"underline")
        return QString::number(c.fontUnderline());
    if (name == u"strike")
        return QString::number(c.fontStrikeOut());
    if (name == u"size")
        return QString::number(c.fontPointSize());
    // Only the first of the font families is reported.
    if (name == u"family")
        return c.fontFamilies().toStringList().value(0);
    if (name == u"color")
        return brush(c.foreground());
    if (name == u"background")
        return brush(c.background());
    if (name == u"vertical")
        return QString::number(int(c.verticalAlignment()));
    if (name == u"href")
        return c.anchorHref();
    // Only the horizontal bits are kept, so a vertical flag cannot change the number compared.
    if (name == u"align")
        return QString::number(int(b.alignment() & Qt::AlignHorizontal_Mask));
    if (name == u"left")
        return QString::number(b.leftMargin());
    if (name == u"right")
        return QString::number(b.rightMargin());
    if (name == u"indent")
        return QString::number(b.textIndent());
    if (name == u"before")
        return QString::number(b.topMargin());
    if (name == u"after")
        return QString::number(b.bottomMargin());
    // An unknown name returns a marker no row expects, so a misspelt property fails its row.
    return QStringLiteral("<unknown property>");
}

// Returns the table of the first block that lies inside one, or nullptr when the document has no
// table.
QTextTable* firstTable(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable())
            return table;
    }
    return nullptr;
}

QString cellText(QTextTable* table, int row, int column) {
    // Selects the cell from its first to its last cursor position. Paragraph separators become
    // line feeds, so a two-paragraph cell reads as "Zeile\nzwei".
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(),
                       QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

QString fixturePath(const QString& name) {
    // QV_TEST_DATA_DIR is a string literal macro, joined with the folder name at compile time.
    return QStringLiteral(QV_TEST_DATA_DIR "/rtf/") + name;
}

QByteArray fixture(const QString& name) {
    QFile file(fixturePath(name));
    // A missing fixture aborts the whole test run, not just one test.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void formatting_data();
    void formatting();
    void tabStops_data();
    void tabStops();
    void tableRowsBecomeTableRows();
    void tableWithCellsBeyondItsDefinition();
    void malformedInputIsReadAsFarAsPossible_data();
    void malformedInputIsReadAsFarAsPossible();
    void truncatedAndMutatedFixturesNeverHang();
    void plainTextIsShownAsPlainText_data();
    void plainTextIsShownAsPlainText();
    void realWorldFixtures_data();
    void realWorldFixtures();
    void libreOfficeParagraphAndCharacterFormats();
    void wordProcessorFixtures_data();
    void wordProcessorFixtures();
    void mergedCellsStandUnderTheirColumns();
    void cellEdgesSplitTheColumnsAbove();
    void raisedAndLoweredTextLeavesTheBaseline();
    void fileErrorsNameTheFile();
    void damagedFileStillShowsItsText();
    void htmlKeepsTextAndFormatting();
};

void TestRtfReader::text_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraphs") << rtf("Erste Zeile\\par Zweite Zeile")
                                << "Erste Zeile\nZweite Zeile";
    // Raw CR and LF only lay out the source and add no text.
    QTest::newRow("line breaks in the source are not text")
        << rtf("Ein\r\nWort\nzusammen") << "EinWortzusammen";
    QTest::newRow("empty paragraph between two") << rtf("A\\par\\par B\\par") << "A\n\nB";
    QTest::newRow("par inside a group") << rtf("{\\b fett\\par}normal") << "fett\nnormal";
    // A backslash before a line feed acts as \par.
    QTest::newRow("escaped newline is a paragraph") << rtf("A\\\nB") << "A\nB";
    // \line becomes U+2028 inside the block, while \tab and a literal tab both become a tab.
    QTest::newRow("line and tab") << rtf("a\\line b\\tab c\td")
                                  << QString::fromUtf16(u"a\u2028b\tc\td");
    QTest::newRow("umlauts as hex bytes of code page 1252")
        << rtf("\\'e4\\'f6\\'fc\\'c4\\'d6\\'dc\\'df") << "äöüÄÖÜß";
    QTest::newRow("upper half of code page 1252")
        << rtf("\\'80 \\'84\\'93 \\'96 \\'85") << "€ „“ – …";
    // Bytes above 127 written raw, not as \' escapes, go through the same code page.
    QTest::newRow("raw 8-bit bytes in the code page") << rtf("Gr\xF6\xDF"
                                                             "e")
                                                      << "Größe";
    QTest::newRow("document code page 1250")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8\\'f8}") << "ščř";
    // \fcharset204 on font 1 switches the code page for that font's text. Back in font 0, the
    // document code page applies again.
    QTest::newRow("font charset overrides the document code page")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                      "\\f1 \\'c0\\'e1\\f0 \\'e4}")
        << "Абä";
    QTest::newRow("symbol font bullet") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}"
                                                      "{\\f2\\fcharset2 Symbol;}}"
                                                      "{\\f2\\'b7}\\tab Punkt}")
                                        << "•\tPunkt";
    QTest::newRow("unicode with fallback") << rtf("\\u228?\\u252\\'fc \\u8364?") << "äü €";
    QTest::newRow("negative unicode above 32767")
        << rtf("\\u-3?\\u-10179?\\u-8704?") << QString::fromUtf16(u"\uFFFD\U0001F600");
    QTest::newRow("lone surrogates")
        << rtf("\\u-10179?x\\u-8704?y\\u-10179?") << QString::fromUtf16(u"\uFFFDx\uFFFDy");
    QTest::newRow("uc2 skips two fallback characters") << rtf("\\uc2\\u228\\'61\\'62c") << "äc";
    QTest::newRow("uc0 skips nothing") << rtf("\\uc0\\u228 x") << "äx";
    // A control word counts as one fallback character and is skipped whole.
    QTest::newRow("a control word counts as one fallback character")
        << rtf("\\u8220\\ldblquote x") << "“x";
    QTest::newRow("uc is restored after its group") << rtf("{\\uc2\\u228 ab}\\u246 xy") << "äöy";
    // The skip of three stops at the brace, so b and c stay.
    QTest::newRow("fallback ends at a group boundary") << rtf("\\uc3\\u228{b}c") << "äbc";
    QTest::newRow("special characters")
        << rtf("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote") << "—–•‘’“”";
    QTest::newRow("non-breaking space, soft and non-breaking hyphen")
        << rtf("a\\~b\\-c\\_d") << QString::fromUtf16(u"a\u00A0b\u00ADc\u2011d");
    QTest::newRow("escaped braces and backslash") << rtf("\\{ \\} \\\\") << "{ } \\";
    // The space ending \b0 is swallowed, and the second space stays as text.
    QTest::newRow("control word delimiter space is swallowed")
        << rtf("\\b Fett\\b0  normal") << "Fett normal";
    QTest::newRow("skipped destinations")
        << rtf("{\\*\\generator Writer 1.0;}{\\info{\\title Titel}{\\author Autor}}"
               "{\\stylesheet{\\s0 Normal;}}Text{\\*\\unknown verborgen}"
               "{\\pict\\pngblip 89504e470d0a}{\\header Kopf}{\\footer Fuss}")
        << "Text";
    QTest::newRow("unknown control words are ignored")
        << rtf("\\foo\\bar12 Text \\baz-3 weiter") << "Text weiter";
    // \bin4 takes the four bytes after its delimiter as data, braces included, and the next brace
    // closes the picture group.
    QTest::newRow("binary data may hold braces") << rtf("A{\\pict\\bin4 }}{{}B") << "AB";
    QTest::newRow("hidden text") << rtf("sicht{\\v bar}bar") << "sichtbar";
    QTest::newRow("list text before an item") << rtf("{\\listtext 1.\\tab}Eins") << "1.\tEins";
    QTest::newRow("blank list text is left out")
        << rtf("{\\listtext\\pard\\plain \\tab}Titel") << "Titel";
    QTest::newRow("unicode alternative") << rtf("{\\upr{Ae}{\\*\\ud{\\u196?}}}rger") << "Ärger";
    QTest::newRow("field shows its result")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt Link}}")
        << "Link";
    // Text after the document's closing brace is ignored and does not make the input incomplete.
    QTest::newRow("text after the document is ignored")
        << QByteArray("{\\rtf1 Ende}Rest") << "Ende";
}

void TestRtfReader::text() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    bool complete = false;
    QCOMPARE(readText(input, &complete), expected);
    // Every row is well formed, so loadRtf must report it complete.
    QVERIFY(complete);
}

void TestRtfReader::formatting_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // One paragraph exercising character properties. Each row below looks up one word and reads
    // one property at its first character.
    const QByteArray styles =
        rtf("normal {\\b fett} \\i kursiv\\i0  wieder \\b dick\\b0  "
            "\\ul unter\\ulnone  \\uldb doppelt\\ul0  \\strike durch\\strike0 "
            " {\\fs32 gross}{\\f1 Kurier}{\\cf1 rot}{\\cf0 auto}"
            "{\\highlight2 markiert}{\\cb1 hinterlegt}"
            "{\\super hoch}{\\sub tief} {\\b\\i\\fs40 alles\\plain schlicht}");
    QTest::newRow("plain is not bold") << styles << "normal"
                                       << "bold"
                                       << "0";
    QTest::newRow("bold in a group") << styles << "fett"
                                     << "bold"
                                     << "1";
    QTest::newRow("bold ends with its group") << styles << "kursiv"
                                              << "bold"
                                              << "0";
    QTest::newRow("italic") << styles << "kursiv"
                            << "italic"
                            << "1";
    QTest::newRow("italic off") << styles << "wieder"
                                << "italic"
                                << "0";
    // unter follows \b dick\b0, so it shows that \b0 ended bold.
    QTest::newRow("b0 switches bold off") << styles << "unter"
                                          << "bold"
                                          << "0";
    QTest::newRow("underline") << styles << "unter"
                               << "underline"
                               << "1";
    QTest::newRow("double underline reads as underline") << styles << "doppelt"
                                                         << "underline"
                                                         << "1";
    QTest::newRow("ul0 switches underline off") << styles << "durch"
                                                << "underline"
                                                << "0";
    QTest::newRow("strike") << styles << "durch"
                            << "strike"
                            << "1";
    QTest::newRow("default size 12 pt") << styles << "normal"
                                        << "size"
                                        << "12";
    // \fs counts half points, so \fs32 gives 16 pt.
    QTest::newRow("half points") << styles << "gross"
                                 << "size"
                                 << "16";
    QTest::newRow("default font") << styles << "normal"
                                  << "family"
                                  << "Arial";
    QTest::newRow("font from the table") << styles << "Kurier"
                                         << "family"
                                         << "Courier New";
    QTest::newRow("colour from the table") << styles << "rot"
                                           << "color"
                                           << "#ff0000";
    // \cf0 picks the empty first entry, so no foreground brush is set.
    QTest::newRow("colour 0 is automatic") << styles << "auto"
                                           << "color"
                                           << "none";
    QTest::newRow("highlight") << styles << "markiert"
                               << "background"
                               << "#0000ff";
    QTest::newRow("cb") << styles << "hinterlegt"
                        << "background"
                        << "#ff0000";
    QTest::newRow("superscript") << styles << "hoch"
                                 << "vertical"
                                 << QString::number(QTextCharFormat::AlignSuperScript);
    QTest::newRow("subscript") << styles << "tief"
                               << "vertical" << QString::number(QTextCharFormat::AlignSubScript);
    QTest::newRow("plain resets bold") << styles << "schlicht"
                                       << "bold"
                                       << "0";
    QTest::newRow("plain resets size") << styles << "schlicht"
                                       << "size"
                                       << "12";
    QTest::newRow("colour after the table was read")
        << QByteArray("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 gruen}") << "gruen"
        << "color"
        << "#008000";
    // Without the leading semicolon, the first entry is green and \cf0 picks it.
    QTest::newRow("colour 0 given in the table")
        << QByteArray("{\\rtf1{\\colortbl\\red0\\green128\\blue0;}\\cf0 null}") << "null"
        << "color"
        << "#008000";
    // An index past the table's end falls back to no colour.
    QTest::newRow("colour index beyond the table") << rtf("\\cf9 weg") << "weg"
                                                   << "color"
                                                   << "none";
    QTest::newRow("hyperlink")
        << rtf("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a\"}}{\\fldrslt{\\ul Link}}}")
        << "Link"
        << "href"
        << "https://example.org/a";
    // The \l switch makes the target a bookmark, stored with a leading #.
    QTest::newRow("hyperlink to a bookmark")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \\\\l \"Abschnitt\"}{\\fldrslt Sprung}} danach")
        << "Sprung"
        << "href"
        << "#Abschnitt";
    // The \h and \o switches are passed over; only the quoted target becomes the href.
    QTest::newRow("hyperlink switches") << rtf("{\\field{\\*\\fldinst HYPERLINK \\\\h "
                                               "\"http://x.de\" \\\\o \"Tipp\"}{\\fldrslt Ziel}}")
                                        << "Ziel"
                                        << "href"
                                        << "http://x.de";
    QTest::newRow("page field is no link")
        << rtf("{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}") << "3"
        << "href"
        << "";
    // The link ends with its field, so text after it has no href.
    QTest::newRow("link ends with the field")
        << rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}} danach") << "danach"
        << "href"
        << "";

    // Paragraph properties in twips, each paragraph starting with \pard, read back as pixels at 15
    // twips per pixel.
    const QByteArray paragraphs =
        rtf("\\pard\\qc Mitte\\par\\pard\\qr Rechts\\par"
            "\\pard\\qj Block\\par\\pard\\li720\\ri360\\fi-360 Einzug\\par"
            "\\pard\\sb240\\sa120 Abstand\\par\\pard Standard\\par");
    QTest::newRow("centred") << paragraphs << "Mitte"
                             << "align" << QString::number(Qt::AlignHCenter);
    QTest::newRow("right") << paragraphs << "Rechts"
                           << "align" << QString::number(Qt::AlignRight);
    QTest::newRow("justified") << paragraphs << "Block"
                               << "align" << QString::number(Qt::AlignJustify);
    QTest::newRow("pard resets alignment") << paragraphs << "Standard"
                                           << "align" << QString::number(Qt::AlignLeft);
    // \li720 gives 720 / 15 = 48 pixels, \ri360 gives 24 and \fi-360 gives -24.
    QTest::newRow("left indent in pixels") << paragraphs << "Einzug"
                                           << "left"
                                           << "48";
    QTest::newRow("right indent") << paragraphs << "Einzug"
                                  << "right"
                                  << "24";
    QTest::newRow("first-line indent") << paragraphs << "Einzug"
                                       << "indent"
                                       << "-24";
    // \sb240 gives 16 pixels before and \sa120 gives 8 after.
    QTest::newRow("space before") << paragraphs << "Abstand"
                                  << "before"
                                  << "16";
    QTest::newRow("space after") << paragraphs << "Abstand"
                                 << "after"
                                 << "8";
    QTest::newRow("pard resets the indent") << paragraphs << "Standard"
                                            << "left"
                                            << "0";
    // \qc set just before \par applies to the whole paragraph, including Erst at its start.
    QTest::newRow("properties at the paragraph mark count")
        << rtf("\\pard Erst links\\qc\\par") << "Erst"
        << "align" << QString::number(Qt::AlignHCenter);
}

void TestRtfReader::formatting() {
    QFETCH(QByteArray, input);
    QFETCH(QString, word);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(loadRtf(document, input));
    QCOMPARE(formatProperty(document, word, name), expected);
}

void TestRtfReader::tabStops_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<double>("expectedX"); // pixels from the page margin
    // Default stops fall every 720 twips, which is 48 pixels; \deftab1440 doubles that to 96.
    QTest::newRow("default stops every half inch") << rtf("a\\tab b") << 48.0;
    QTest::newRow("default stops of deftab") << QByteArray("{\\rtf1\\deftab1440 a\\tab b}") << 96.0;
    // \tx1440 counts from the margin, not from \li720, so b lands at 1440 / 15 = 96 pixels, as it
    // does in the next row too.
    QTest::newRow("explicit stop measured from the margin")
        << rtf("\\pard\\li720\\tx1440 a\\tab b") << 96.0;
    QTest::newRow("explicit stop with a first-line indent")
        << rtf("\\pard\\fi720\\tx1440 a\\tab b") << 96.0;
    // With \li720\fi-360 the first line starts at 360 twips, and the tab jumps to the left indent
    // at 720, which is 48 pixels.
    QTest::newRow("hanging indent acts as a stop") << rtf("\\pard\\li720\\fi-360 a\\tab b") << 48.0;
    // Here the first line starts at 0, and the explicit stop at 360 twips is taken, giving 24
    // pixels.
    QTest::newRow("explicit stop at the hanging indent")
        << rtf("\\pard\\li360\\fi-360\\tx360 a\\tab b") << 24.0;
}

void TestRtfReader::tabStops() {
    QFETCH(QByteArray, input);
    QFETCH(double, expectedX);
    QTextDocument document;
    // A zero document margin makes x count from the page margin, as expectedX assumes.
    document.setDocumentMargin(0);
    document.setTextWidth(600);
    QVERIFY(loadRtf(document, input));
    document.documentLayout(); // lays the blocks out
    const QTextBlock block = find(document, "b").block();
    // cursorToX at b's index gives the x where b starts, that is, where the tab ended.
    const int afterTab = block.text().indexOf(u'b');
    const QTextLine line = block.layout()->lineForTextPosition(afterTab);
    QCOMPARE(line.cursorToX(afterTab), expectedX);
}

void TestRtfReader::tableRowsBecomeTableRows() {
    // Cells ending with a paragraph mark (as some writers do) and cells
    // without one; a paragraph before and after the table.
    const QByteArray input = rtf(
        "Vorher\\par"
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl {\\b Feld}\\cell\\pard\\intbl Wert\\cell\\row"
        "\\trowd\\cellx2000\\cellx4000{\\pard\\intbl Zeile\\par zwei\\par\\cell}"
        "{\\pard\\intbl T\\'fcv\\par\\cell}\\intbl\\row"
        "\\pard Nachher\\par");
    QTextDocument document;
    QVERIFY(loadRtf(document, input));

    QTextTable* table = firstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(cellText(table, 0, 0), "Feld");
    QCOMPARE(cellText(table, 0, 1), "Wert");
    QCOMPARE(cellText(table, 1, 0), "Zeile\nzwei");
    QCOMPARE(cellText(table, 1, 1), "Tüv");
    QCOMPARE(formatProperty(document, "Feld", "bold"), "1");
    // Column widths come from \cellx edges in twips, so the first width is 2000 / 15 pixels.
    QCOMPARE(table->format().columnWidthConstraints().value(0).rawValue(), 2000 / 15.0);

    // Cell paragraphs appear as blocks between the outer paragraphs, and neither outer paragraph
    // lies in the table.
    QCOMPARE(blockTexts(document), "Vorher\nFeld\nWert\nZeile\nzwei\nTüv\nNachher");
    QVERIFY(!QTextCursor(document.find("Vorher")).currentTable());
    QVERIFY(!QTextCursor(document.find("Nachher")).currentTable());
}

void TestRtfReader::tableWithCellsBeyondItsDefinition() {
    // A row with more cells than its definition, a cell without any row
    // definition, and a row end outside a table must not index past the
    // table's end.
    const QByteArray input = rtf("\\trowd\\cellx1000\\intbl a\\cell b\\cell c\\cell\\row"
                                 "\\intbl d\\cell\\row\\pard\\row e");
    QTextDocument document;
    QVERIFY(loadRtf(document, input));
    QTextTable* table = firstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    // Three \cell marks under one \cellx widen the table to three columns, and the second row has
    // no \trowd yet still becomes a row.
    QCOMPARE(table->columns(), 3);
    QCOMPARE(cellText(table, 0, 2), "c");
    QCOMPARE(cellText(table, 1, 0), "d");
    // The \row after \pard is outside any table, and only e follows.
    QVERIFY(blockTexts(document).endsWith(u"\ne"));
}

void TestRtfReader::malformedInputIsReadAsFarAsPossible_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("complete");

    QTest::newRow("closing brace missing") << QByteArray("{\\rtf1 Text") << "Text" << false;
    QTest::newRow("cut off in a group") << QByteArray("{\\rtf1 Ab{\\b fe") << "Abfe" << false;
    // The incomplete \'e adds no text.
    QTest::newRow("cut off in a hex byte") << QByteArray("{\\rtf1 Ab\\'e") << "Ab" << false;
    QTest::newRow("cut off in a control word") << QByteArray("{\\rtf1 Text\\pa") << "Text" << false;
    QTest::newRow("cut off after a backslash") << QByteArray("{\\rtf1 Text\\") << "Text" << false;
    QTest::newRow("cut off in a unicode fallback")
        << QByteArray("{\\rtf1 \\uc3\\u228 a") << "ä" << false;
    // Invalid hex digits stay as text, and the input still counts as complete.
    QTest::newRow("invalid hex digits") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb" << true;
    // Braces past the document's end are ignored together with B.
    QTest::newRow("surplus closing braces") << QByteArray("{\\rtf1 A}}}B") << "A" << true;
    // A \bin length past the input's end stops reading and marks the input incomplete; a negative
    // length in the next row reads no data.
    QTest::newRow("binary length beyond the end")
        << QByteArray("{\\rtf1 A\\bin999999999 BC}") << "A" << false;
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 A\\bin-5 B}") << "AB" << true;
    QTest::newRow("huge parameters")
        << QByteArray("{\\rtf1 \\fs99999999999999999999 a\\u99999999999?b\\uc999999\\u65 "
                      "cdefghijklmnopqrstuvwxyz\\li-99999999999 e\\par}")
        << QString::fromUtf16(u"a\uFFFDbAstuvwxyze") << true;
    // A hundred thousand nested groups must still be read to the end, closed or, in the next row,
    // not.
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(100000, '{') + "tief" +
                                         QByteArray(100000, '}') + "}"
                                  << "tief" << true;
    QTest::newRow("deep nesting never closed") << "{\\rtf1 " + QByteArray(100000, '{') + "offen"
                                               << "offen" << false;
    QTest::newRow("cells and rows without a table")
        << QByteArray("{\\rtf1 \\cell\\row\\cell x}") << "\nx" << true;
    QTest::newRow("header only") << QByteArray("{\\rtf") << "" << false;
    // The explicit length keeps the NUL byte in the input, and it adds no text.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << "ab" << true;
}

void TestRtfReader::malformedInputIsReadAsFarAsPossible() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QFETCH(bool, complete);
    QTextDocument document;
    QString error;
    QCOMPARE(loadRtf(document, input, &error), complete);
    QString text = blockTexts(document);
    // The stray cells create table blocks before x, so only the text from the last line feed is
    // compared.
    if (QTest::currentDataTag() == QByteArrayLiteral("cells and rows without a table"))
        text = text.mid(text.lastIndexOf(u'\n')); // the cell's table, then x
    QCOMPARE(text, expected);
    // The error text is empty exactly when the input was complete.
    QCOMPARE(error.isEmpty(), complete);
}

void TestRtfReader::truncatedAndMutatedFixturesNeverHang() {
    // Every prefix of a real file, and random damage to another: the reader
    // must end, and what it reads of a prefix is never more than the whole.
    const QByteArray pandoc = fixture("fahrzeughilfe_pandoc.rtf");
    QTextDocument whole;
    QVERIFY(loadRtf(whole, pandoc));
    // A prefix's document may exceed the whole one by at most one character.
    const qsizetype wholeLength = whole.characterCount();
    // Prefixes of every third length, from empty up to just short of the whole file.
    for (qsizetype length = 0; length < pandoc.size(); length += 3) {
        QTextDocument document;
        loadRtf(document, pandoc.left(length));
        QVERIFY2(document.characterCount() <= wholeLength + 1, qPrintable(QString::number(length)));
    }

    const QByteArray office = fixture("fahrzeughilfe_libreoffice.rtf");
    // A fixed seed gives the same damage on every run, so a hang or crash can be reproduced.
    QRandomGenerator random(4711);
    // Replacement bytes are drawn from characters that RTF syntax uses; the minus one leaves out
    // the terminating NUL.
    const char alphabet[] = "{}\\'*0123456789-abuc ;\xE4";
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = office;
        for (int i = 0; i < 20; ++i)
            damaged[random.bounded(int(damaged.size()))] =
                alphabet[random.bounded(int(sizeof alphabet - 1))];
        QTextDocument document;
        // The result is not checked: getting through all rounds is the test.
        loadRtf(document, damaged);
    }
}

void TestRtfReader::plainTextIsShownAsPlainText_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    // Input not starting as RTF is shown as text. The rows cover UTF-8, UTF-8 with a byte order
    // mark that is dropped, and code page 1252.
    QTest::newRow("utf-8") << QByteArray("Tip: \xC3\xB6"
                                         "fter speichern\nZweite Zeile")
                           << "Tip: öfter speichern\nZweite Zeile";
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                                              "e")
                                                << "Grüße";
    QTest::newRow("windows-1252") << QByteArray("Gr\xFC\xDF"
                                                "e \x80")
                                  << "Grüße €";
    // Braces alone do not make RTF, so the text keeps them.
    QTest::newRow("braces alone are not rtf") << QByteArray("{kein rtf}") << "{kein rtf}";
}

void TestRtfReader::plainTextIsShownAsPlainText() {
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    bool complete = false;
    QCOMPARE(readText(input, &complete), expected);
    QVERIFY(complete);
}

void TestRtfReader::realWorldFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("pandoc") << "fahrzeughilfe_pandoc.rtf";
    QTest::newRow("libreoffice") << "fahrzeughilfe_libreoffice.rtf";
}

void TestRtfReader::realWorldFixtures() {
    QFETCH(QString, file);
    QTextDocument document;
    QString error;
    QVERIFY(loadRtfFile(document, fixturePath(file), &error));
    QVERIFY(error.isEmpty());
    // The same bytes through loadRtf must also read to the end without repair.
    QCOMPARE(loadRtf(document, fixture(file)), true); // complete, nothing repaired

    const QString text = blockTexts(document);
    const QStringList inOrder = {
        "Hilfe zur Abfrage",
        "Mit diesem Formular können Sie eine freie Abfrage über alle Tabellen schreiben.",
        "Die Ergebnisse erscheinen in der Fahrzeugliste.",
        "Häufige Schlüsselwörter",
        "Straße und Hausnummer",
        "Fahrzeugübergabe am",
        "Größe der Flotte",
        "Feld",
        "Bedeutung",
        "Kennzeichen",
        "Amtliches Kennzeichen",
        "Fahrer",
        "Anzeigename des Fahrers",
        "Tüv",
        "Nächste Hauptuntersuchung",
        "Schluss: „Anführungszeichen“ – Gedankenstrich und € 12,50.",
    };
    // Each phrase is searched from where the previous one ended, so they must appear in this
    // order.
    qsizetype from = 0;
    for (const QString& expected : inOrder) {
        const qsizetype at = text.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(u'"' + expected + "\" missing or out of order in:\n" + text));
        from = at + expected.size();
    }

    // Each list item is its own paragraph behind a bullet and a tab.
    for (const QString& item : QStringList{"Straße und Hausnummer", "Größe der Flotte"})
        QVERIFY2(find(document, item).block().text().startsWith(u"•\t"), qPrintable(item));
    QVERIFY(!text.contains(u"\tHilfe")); // no empty numbering before headings

    QTextTable* table = firstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(cellText(table, 0, 1), "Bedeutung");
    QCOMPARE(cellText(table, 2, 1), "Anzeigename des Fahrers");
    QCOMPARE(cellText(table, 3, 0), "Tüv");

    QCOMPARE(formatProperty(document, "Hilfe zur Abfrage", "bold"), "1");
    QCOMPARE(formatProperty(document, "freie Abfrage", "bold"), "1");
    QCOMPARE(formatProperty(document, "Mit diesem", "bold"), "0");
    QCOMPARE(formatProperty(document, "erscheinen", "italic"), "1");
    QCOMPARE(formatProperty(document, "in der Fahrzeugliste", "italic"), "0");
    // The heading is larger than body text, whatever the exact sizes.
    QVERIFY(formatProperty(document, "Hilfe zur Abfrage", "size").toDouble() >
            formatProperty(document, "Mit diesem", "size").toDouble());
}

void TestRtfReader::libreOfficeParagraphAndCharacterFormats() {
    QTextDocument document;
    QVERIFY(loadRtfFile(document, fixturePath("fahrzeughilfe_libreoffice.rtf")));
    QCOMPARE(formatProperty(document, "Zentrierter Hinweis", "align"),
             QString::number(Qt::AlignHCenter));
    QCOMPARE(formatProperty(document, "Änderungen", "color"), "#ff0000");
    QCOMPARE(formatProperty(document, "sofort", "underline"), "1");
    QCOMPARE(formatProperty(document, "nicht", "strike"), "1");
    QCOMPARE(formatProperty(document, "Freitag", "bold"), "1");
    QCOMPARE(formatProperty(document, "Fahrzeugübergabe", "bold"), "0");
    // The hanging indent of a list item lines the text up behind the bullet.
    const QTextBlock item = find(document, "Straße").block();
    // A negative first-line indent together with tab positions lets the bullet's tab reach the
    // text indent.
    QVERIFY(item.blockFormat().textIndent() < 0);
    QVERIFY(!item.blockFormat().tabPositions().isEmpty());
}

void TestRtfReader::wordProcessorFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("blocks");
    // The numbers come from the list definitions, and nested items carry their parent's number, as
    // in 1.a).
    QTest::newRow("numbers only in the list definitions")
        << "list_numbers_listtable.rtf" << QStringList{"Vor der Fahrt:",
                                                       "1.\tReifendruck prüfen",
                                                       "1.a)\tvorne",
                                                       "1.b)\thinten",
                                                       "2.\tBeleuchtung prüfen",
                                                       "•\tWarndreieck",
                                                       "•\tVerbandkasten",
                                                       "III. Fahrtenbuch",
                                                       "IV. Tankkarte",
                                                       "3.\tSpiegel einstellen",
                                                       "Gute Fahrt!"};
    QTest::newRow("old-style paragraph numbers")
        << "list_numbers_pn.rtf" << QStringList{"Schritte:",
                                                "1.\tMotor abstellen",
                                                "2.\tSchlüssel abziehen",
                                                "Dazu:",
                                                "•\tWarnweste",
                                                "(a)\tWarndreieck",
                                                "(b)\tVerbandkasten",
                                                "IV.\tmit eigener Nummer"};
    QTest::newRow("paragraph end inside the list number")
        << "listtext_par_abiword.rtf"
        << QStringList{"Beim Tanken:", "1.\tZapfsäule wählen", "2.\tTankdeckel öffnen",
                       "3.\tBeleg aufheben", "Fertig."};
    QTest::newRow("text box") << "textbox_shape.rtf"
                              << QStringList{"Vor dem Kasten", "Wichtig: Text im Kasten",
                                             "Nach dem Kasten"};
    QTest::newRow("tracked deletions are hidden")
        << "tracked_deletion.rtf"
        << QStringList{"Die Hauptuntersuchung ist alle zwei Jahre fällig.", "Bleibt."};
    QTest::newRow("footnote marks")
        << "footnote_marks.rtf" << QStringList{"Der Steuersatz1 richtet sich nach dem Fahrzeug2."};
}

void TestRtfReader::wordProcessorFixtures() {
    QFETCH(QString, file);
    QFETCH(QStringList, blocks);
    QTextDocument document;
    QVERIFY(loadRtf(document, fixture(file)));
    // The blocks must match exactly, in count and order.
    QCOMPARE(blockTexts(document), blocks.join(u'\n'));
}

void TestRtfReader::mergedCellsStandUnderTheirColumns() {
    // A heading row of one cell over the table, then rows that merge the
    // first two or the last two of the three columns.
    QTextDocument document;
    QVERIFY(loadRtf(document, fixture("merged_cells_libreoffice.rtf")));
    QTextTable* table = firstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(cellText(table, 0, 0), "Prüfungen");
    // The heading cell spans all three columns.
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 3);
    QCOMPARE(cellText(table, 1, 0), "Art");
    QCOMPARE(cellText(table, 1, 1), "Frist");
    QCOMPARE(cellText(table, 1, 2), "Hinweis");
    QCOMPARE(cellText(table, 2, 0), "TÜV");
    // In row 2, the merged cell starts at column 1 and spans two columns.
    QCOMPARE(table->cellAt(2, 1).column(), 1);
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(cellText(table, 2, 2), "alle zwei Jahre, Plakette beachten");
    QCOMPARE(table->cellAt(3, 0).columnSpan(), 2);
    QCOMPARE(cellText(table, 3, 1), "Unfallverhütungsvorschrift, jährlich");
    QCOMPARE(cellText(table, 3, 2), "UVV");
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 3);
    // The first width is its edge at 3231 twips, and the third is the gap between edges 6462 and
    // 9694, each divided by 15.
    QCOMPARE(widths[0].rawValue(), 3231 / 15.0);
    QCOMPARE(widths[2].rawValue(), (9694 - 6462) / 15.0);
    QVERIFY(blockTexts(document).endsWith(u"\nEnde der Tabelle"));
}

void TestRtfReader::cellEdgesSplitTheColumnsAbove() {
    // The first row has two cells; the second splits the first of them.
    const QByteArray input =
        rtf("\\trowd\\cellx4000\\cellx6000\\intbl breit\\cell rechts\\cell\\row"
            "\\trowd\\cellx2000\\cellx4000\\cellx6000"
            "\\intbl a\\cell b\\cell c\\cell\\row");
    QTextDocument document;
    QVERIFY(loadRtf(document, input));
    QTextTable* table = firstTable(document);
    QVERIFY(table);
    // The edges of both rows together, 2000, 4000 and 6000, make three columns, so the first row's
    // wide cell spans two.
    QCOMPARE(table->columns(), 3);
    QCOMPARE(cellText(table, 0, 0), "breit");
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(cellText(table, 0, 2), "rechts");
    QCOMPARE(cellText(table, 1, 0), "a");
    QCOMPARE(cellText(table, 1, 1), "b");
    QCOMPARE(cellText(table, 1, 2), "c");
}

void TestRtfReader::raisedAndLoweredTextLeavesTheBaseline() {
    QTextDocument document;
    QVERIFY(loadRtf(document, fixture("raised_lowered_libreoffice.rtf")));
    QCOMPARE(blockTexts(document), "Ladefläche 12 m2, Kühlmittel H2O und AdBlue");
    // Puts the cursor at the end of the found text, so charFormat() reads its last character.
    const auto alignmentAfter = [&](const QString& text) {
        QTextCursor cursor = find(document, text);
        cursor.setPosition(cursor.selectionEnd());
        return cursor.charFormat().verticalAlignment();
    };
    QCOMPARE(alignmentAfter("12"), QTextCharFormat::AlignNormal);
    // For m2 this reads the raised 2; for H2O it reads the O, back on the baseline.
    QCOMPARE(alignmentAfter("m2"), QTextCharFormat::AlignSuperScript);
    QCOMPARE(alignmentAfter("H2"), QTextCharFormat::AlignSubScript);
    QCOMPARE(alignmentAfter("H2O"), QTextCharFormat::AlignNormal);
    // \up0 and \dn0 end the shift; the footnote mark keeps its superscript.
    QCOMPARE(readText(rtf("a{\\up6 b\\up0 c}")), "abc");
    QTextDocument marks;
    QVERIFY(loadRtf(marks, fixture("footnote_marks.rtf")));
    // "1 richtet" starts at the footnote mark, whose first character is what formatProperty reads.
    QCOMPARE(formatProperty(marks, "1 richtet", "vertical"),
             QString::number(int(QTextCharFormat::AlignSuperScript)));
}

void TestRtfReader::fileErrorsNameTheFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QTextDocument document;
    document.setPlainText("alter Inhalt");
    QString error;

    const QString missing = folder.filePath("TQVQ_D.rtf");
    QVERIFY(!loadRtfFile(document, missing, &error));
    QVERIFY2(error.contains("TQVQ_D.rtf") && error.contains("nicht gefunden"), qPrintable(error));
    // A failed load leaves the document empty, without its old text.
    QVERIFY(document.isEmpty());

    // A folder exists but cannot be read as a file, and the error shows its path with native
    // separators.
    QVERIFY(!loadRtfFile(document, folder.path(), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder.path())) &&
                 error.contains("nicht gelesen"),
             qPrintable(error));
}

void TestRtfReader::damagedFileStillShowsItsText() {
    QTemporaryDir folder;
    const QString path = folder.filePath("1_D.rtf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi Wussten Sie schon? Man kann \\'fcber");
    file.close();

    QTextDocument document;
    // The error starts non-empty to show that loadRtfFile clears it.
    QString error = "vorher";
    // The file lacks its closing brace, yet loadRtfFile succeeds with an empty error, whereas
    // loadRtf reports such input as incomplete.
    QVERIFY(loadRtfFile(document, path, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(document.toPlainText(), "Wussten Sie schon? Man kann über");
}

void TestRtfReader::htmlKeepsTextAndFormatting() {
    const QString html = rtfToHtml(rtf("Gr\\'fc\\'dfe {\\b fett}"));
    QVERIFY(html.contains(u"Grüße"));
    // Qt writes bold as font-weight 700 in its HTML.
    QVERIFY(html.contains(u"font-weight:700"));
    QTextDocument roundTrip;
    roundTrip.setHtml(html);
    // Reading the HTML back keeps fett bold.
    QCOMPARE(formatProperty(roundTrip, "fett", "bold"), "1");
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
