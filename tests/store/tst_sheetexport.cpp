// Spreadsheet export: tricky values through CSV and XLSX, read back by
// Python's csv module and by openpyxl, as a spreadsheet user would see them.
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/SheetExport.h"
#include "store/Table.h"
#include "support/TableRows.h"
#include "support/TempFolder.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace qv;

namespace {

// Prints the file's rows as JSON: for XLSX each value with its type and the
// number format, plus the frozen cell and the column widths.
const char* const ReadBack = R"(
import csv, json, sys
path = sys.argv[1]
if path.endswith('.csv'):
    raw = open(path, 'rb').read()
    assert raw.startswith(b'\xef\xbb\xbf'), 'no byte-order mark'
    with open(path, newline='', encoding='utf-8-sig') as f:
        print(json.dumps({'rows': list(csv.reader(f, delimiter=';'))}))
else:
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    rows = []
    for row in ws.iter_rows():
        rows.append([[type(c.value).__name__,
                      c.value.strftime('%Y-%m-%d') if hasattr(c.value, 'strftime') else c.value,
                      c.number_format] for c in row])
    widths = [ws.column_dimensions[chr(65 + i)].width for i in range(len(rows[0]))]
    print(json.dumps({'rows': rows, 'frozen': ws.freeze_panes, 'widths': widths}))
)";

// Runs the inline script through /usr/bin/python3 with the export path as its single argument and
// parses its stdout as one JSON object. A timeout after 60 s, a non-zero exit or a failed assert
// in the script (for example a CSV without the UTF-8 byte-order mark) logs stderr and returns an
// empty object. The callers' row-count checks then fail instead of reading garbage.
QJsonObject readBack(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(ReadBack), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Holds the CSV delimiter ';', double quotes, a line break and non-ASCII letters in one value. A
// correct export must quote and escape it and keep UTF-8 intact.
const QString Tricky = QStringLiteral("Öztürk; \"Kalle\"\nzweite Zeile");

// Refuellings with the values that trip spreadsheets up.
struct TrickyFleet : test::TempFolder {
    // withTables() creates the table files before Tanken.db is opened. The first record fills
    // text, integer, decimal, negative and date columns.
    TrickyFleet() {
        withTables();
        Table fuel(path(), QStringLiteral("Tanken.db"));
        fuel.open();
        test::appendRecord(fuel, {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-Ä 1")},
                                  {QStringLiteral("Fahrer"), Tricky},
                                  {QStringLiteral("Km-Stand"), 120345},
                                  {QStringLiteral("Liter"), 41.5},
                                  {QStringLiteral("Literpreis"), 1.789},
                                  {QStringLiteral("Betrag"), -74.25},
                                  {QStringLiteral("Datum"), QDate(2024, 3, 5)}});
        // The second record leaves Km-Stand, Literpreis and Datum unset, so both formats must
        // write empty cells. "a;b" carries only the delimiter. 1234567.5 checks that large amounts
        // get no thousands separator in CSV.
        test::appendRecord(fuel, {{QStringLiteral("Kennzeichen"), QStringLiteral("B-X 2")},
                                  {QStringLiteral("Fahrer"), QStringLiteral("a;b")},
                                  {QStringLiteral("Liter"), 0.5},
                                  {QStringLiteral("Betrag"), 1234567.5}});
    }
};

// Converts one CSV row, where every cell arrives as a JSON string, into a QStringList for direct
// comparison.
QStringList texts(const QJsonArray& row) {
    QStringList out;
    for (const QJsonValue& v : row)
        out << v.toString();
    return out;
}

} // namespace

class SheetExportTest : public QObject {
    Q_OBJECT
private slots:
    void csvReadsBackAsTheGridShowsIt();
    void xlsxKeepsTypesAndFormats();
    void gridColumnsAndOrderAreKept();
    void aFailedExportLeavesTheTargetAlone();
};

// Sorting by Kennzeichen descending puts "HH-Ä 1" before "B-X 2". That fixes which read-back row
// holds which record. exportQuery returns the number of data rows, so it gives 2 while the file
// holds 3 rows including the header.
void SheetExportTest::csvReadsBackAsTheGridShowsIt() {
    TrickyFleet fleet;
    Query query;
    query.setFolder(fleet.path());
    query.setSql(QStringLiteral("SELECT * FROM Tanken ORDER BY Kennzeichen DESC"));
    query.open();
    const QString out = fleet.filePath(QStringLiteral("aus.csv"));
    QCOMPARE(sheetexport::exportQuery(query, out), 2);
    const QJsonArray rows = readBack(out).value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 3);
    // The header lists every column of Tanken, including Km and Durchschnitt, which no record
    // sets. So the export writes the table's full column list, not only the filled columns.
    QCOMPARE(texts(rows[0].toArray()),
             QStringList({"Kennzeichen", "Fahrer", "Km-Stand", "Km", "Liter", "Durchschnitt",
                          "Literpreis", "Betrag", "Datum"}));
    // CSV cells are formatted text: the decimal comma ("41,5"), Literpreis 1.789 rounded to
    // "1,79", and the date as dd.MM.yyyy. The Tricky value arrives whole as one field, so quoting
    // survived the reader.
    QCOMPARE(texts(rows[1].toArray()), QStringList({"HH-Ä 1", Tricky, "120345", "", "41,5", "",
                                                    "1,79", "-74,25", "05.03.2024"}));
    QCOMPARE(texts(rows[2].toArray()),
             QStringList({"B-X 2", "a;b", "", "", "0,5", "", "", "1234567,50", ""}));
}

// Each XLSX cell reads back as [Python type name, value, number format]. An empty cell reads as
// NoneType. The frozen cell "A2" keeps the header row in view.
void SheetExportTest::xlsxKeepsTypesAndFormats() {
    TrickyFleet fleet;
    Query query;
    query.setFolder(fleet.path());
    query.setSql(QStringLiteral("SELECT * FROM Tanken ORDER BY Kennzeichen DESC"));
    query.open();
    const QString out = fleet.filePath(QStringLiteral("aus.xlsx"));
    QCOMPARE(sheetexport::exportQuery(query, out), 2);
    const QJsonObject sheet = readBack(out);
    QCOMPARE(sheet.value(QStringLiteral("frozen")).toString(), QStringLiteral("A2"));
    const QJsonArray rows = sheet.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 3);
    const QJsonArray first = rows[1].toArray();
    auto cell = [](const QJsonArray& row, int c) {
        return row[c].toArray();
    };
    QCOMPARE(cell(first, 0)[1].toString(), QStringLiteral("HH-Ä 1"));
    QCOMPARE(cell(first, 1)[1].toString(), Tricky);
    QCOMPARE(cell(first, 2)[0].toString(), QStringLiteral("int"));
    QCOMPARE(cell(first, 2)[1].toInt(), 120345);
    QCOMPARE(cell(first, 3)[0].toString(), QStringLiteral("NoneType"));
    QCOMPARE(cell(first, 4)[1].toDouble(), 41.5);
    // Literpreis is stored unrounded, and only its number format "#,##0.00" limits the display to
    // two decimals, unlike CSV, where the text itself is rounded.
    QCOMPARE(cell(first, 6)[1].toDouble(), 1.789); // the full value, shown with two decimals
    QCOMPARE(cell(first, 6)[2].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cell(first, 7)[1].toDouble(), -74.25);
    // openpyxl returns a datetime for a date cell, and the script renders it as ISO text. The
    // cell's format "DD.MM.YYYY" gives the German display.
    QCOMPARE(cell(first, 8)[0].toString(), QStringLiteral("datetime"));
    QCOMPARE(cell(first, 8)[1].toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(cell(first, 8)[2].toString(), QStringLiteral("DD.MM.YYYY"));
    QCOMPARE(cell(rows[2].toArray(), 8)[0].toString(), QStringLiteral("NoneType"));
    // Columns fit their widest value: the driver's line, the header of "Durchschnitt".
    const QJsonArray widths = sheet.value(QStringLiteral("widths")).toArray();
    // Width index 1 is Fahrer. Its first line, "Öztürk; \"Kalle\"", is 15 characters, so the width
    // follows the longest line rather than the whole multi-line value. Index 5, Durchschnitt, is
    // empty but its 12-character header still sets the width. The upper bound on Kennzeichen keeps
    // widths from being inflated.
    QVERIFY(widths[1].toDouble() >= 15); // "Öztürk; \"Kalle\""
    QVERIFY(widths[5].toDouble() >= 12);
    QVERIFY(widths[0].toDouble() < 20);
}

// exportRows writes only the given column indices, in the given order: Datum, Kennzeichen, Betrag.
// It writes the rows in the table's index order on Kennzeichen, so "B-X 2" comes before "HH-Ä 1".
void SheetExportTest::gridColumnsAndOrderAreKept() {
    TrickyFleet fleet;
    Table fuel(fleet.path(), QStringLiteral("Tanken.db"));
    fuel.setIndexFieldNames({QStringLiteral("Kennzeichen")});
    fuel.open();
    const QList<int> columns = {fuel.fieldIndex(QStringLiteral("Datum")),
                                fuel.fieldIndex(QStringLiteral("Kennzeichen")),
                                fuel.fieldIndex(QStringLiteral("Betrag"))};
    for (const char* name : {"grid.csv", "grid.xlsx"}) {
        const QString out = fleet.filePath(QString::fromLatin1(name));
        QCOMPARE(sheetexport::exportRows(fuel, columns, out), 2);
        const QJsonArray rows = readBack(out).value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 3);
        const bool csv = out.endsWith(QLatin1String(".csv"));
        // CSV cells are plain strings. For XLSX the value element goes through QVariant to a
        // string, so the date compares as ISO text and the amount as "1234567.5" instead of the
        // CSV forms.
        auto value = [&](int r, int c) {
            const QJsonValue v = rows[r].toArray()[c];
            return csv ? v.toString() : v.toArray()[1].toVariant().toString();
        };
        QCOMPARE(value(0, 0), QStringLiteral("Datum"));
        QCOMPARE(value(1, 1), QStringLiteral("B-X 2")); // index order
        QCOMPARE(value(2, 1), QStringLiteral("HH-Ä 1"));
        QCOMPARE(value(2, 0), csv ? QStringLiteral("05.03.2024") : QStringLiteral("2024-03-05"));
        QCOMPARE(value(1, 2), csv ? QStringLiteral("1234567,50") : QStringLiteral("1234567.5"));
    }
}

// An unknown extension (.txt) and a target folder that does not exist must both raise EngineError.
// The test then checks that the existing alt.csv in the same folder still holds "bleibt".
void SheetExportTest::aFailedExportLeavesTheTargetAlone() {
    TrickyFleet fleet;
    const QString out = fleet.filePath(QStringLiteral("alt.csv"));
    QVERIFY(fleet.writeFile(QStringLiteral("alt.csv"), "bleibt"));
    Query query;
    query.setFolder(fleet.path());
    query.setSql(QStringLiteral("SELECT * FROM Tanken"));
    query.open();
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             sheetexport::exportQuery(query, fleet.filePath("aus.txt")));
    QVERIFY_THROWS_EXCEPTION(
        EngineError, sheetexport::exportQuery(query, fleet.filePath("fehlt/ordner/aus.csv")));
    QFile old(out);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("bleibt"));
}

QTEST_GUILESS_MAIN(SheetExportTest)
#include "tst_sheetexport.moc"
