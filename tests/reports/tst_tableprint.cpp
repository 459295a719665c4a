// The table print: its column set-up in the settings store, and what it
// draws for a table (captions, clipped columns, the line under each row).
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "components/SettingsStore.h"
#include "reports/TQVPrintData.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace qv;

namespace {

// Vehicles in a temporary folder, the table open with a data source on it.
struct Vehicles {
    // Lays out the tables before opening Master.db, appends one record per plate with the make
    // fixed to "VW", and creates the data source last, over the already filled table;
    // columnsAreClippedToTheirWidth relies on that fixed make.
    explicit Vehicles(const QStringList& plates) {
        schema::createTables(folder.path());
        table = std::make_unique<Table>(folder.path(), QStringLiteral("Master.db"));
        table->open();
        for (const QString& plate : plates)
            test::appendRecord(*table, {{QStringLiteral("Kennzeichen"), plate},
                                        {QStringLiteral("Marke"), QStringLiteral("VW")}});
        source = std::make_unique<DataSource>(table.get(), nullptr);
    }
    // Declared first, so it is destroyed after the table and the source, and the files outlive the
    // objects that use them.
    test::TempFolder folder;
    std::unique_ptr<Table> table;
    std::unique_ptr<DataSource> source;
};

// Builds the column in field order: field name, caption, left position and width, all in page
// units.
PrintColumn column(const QString& verweis, const QString& text, int position, int weite) {
    return {verweis, text, position, weite};
}

// The pages of a print, kept as images in page units, and their text.
struct Printout {
    // Builds the form on the vehicles, directs its report into this object's own printer, and
    // turns off the progress display. If makePages fails, no image and no text are kept, and the
    // tests' page-count checks fail. Each page is drawn to a white image, then the same pages are
    // exported as a PDF whose page texts are joined with form feeds. Only then are the pages
    // cleared, because both steps need them.
    Printout(TQVPrintData& print, Vehicles& vehicles) {
        auto form = print.makeForm(*vehicles.table, *vehicles.source);
        form->report().setStore(store);
        form->report().ShowProgress = false;
        if (!form->report().makePages())
            return;
        // Pages are numbered from 1 up to and including pageCount.
        for (int page = 1; page <= store.pageCount(); ++page) {
            // One pixel per page unit, so every coordinate the tests use is in page units.
            QImage image(store.printableWidth(), store.printableHeight(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            store.drawPage(painter, page, QRectF(image.rect()));
            painter.end();
            images << image;
        }
        const QString pdf = scratch.filePath(QStringLiteral("liste.pdf"));
        // If the export fails, text stays empty.
        if (store.exportPdf(pdf))
            text = test::pdfPages(pdf).join(QLatin1Char('\f'));
        store.ClearPages();
    }
    // Rows of the first page that are dark over the whole span [left, right).
    QList<int> horizontalLines(int left, int right) const {
        // A row counts only when every pixel of the span is darker than gray 128. Each run of such
        // rows is kept as its first row, so a line two pixels thick at y = 100 and 101 gives the
        // single entry 100.
        QList<int> lines;
        const QImage& page = images.first();
        for (int y = 0; y < page.height(); ++y) {
            int dark = 0;
            for (int x = left; x < right; ++x)
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            if (dark == right - left && (lines.isEmpty() || lines.last() != y - 1))
                lines << y;
        }
        return lines;
    }
    // Whether anything is drawn in the area of the first page.
    bool inked(const QRect& area) const {
        // The bounds are inclusive (QRect's right and bottom are left + width - 1 and top + height
        // - 1). The threshold of 160 is lighter than the line test's 128, so pale edges of glyphs
        // also count as ink.
        const QImage& page = images.first();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(page.pixel(x, y)) < 160)
                    return true;
        return false;
    }
    // The report of each form made in the constructor writes its pages here, apart from the
    // printer instance.
    TPGPrinter store;
    // Holds the exported PDF for as long as the printout lives.
    test::TempFolder scratch;
    QList<QImage> images;
    QString text;
};

constexpr int titleHeight = 81; // the detail rows start below the title band
// Height of one detail row. The line under row r is expected at titleHeight + r * rowPitch + 19,
// so row 1 gives 81 + 22 + 19 = 122.
constexpr int rowPitch = 22;

} // namespace

class TestTablePrint : public QObject {
    Q_OBJECT
private slots:
    void lineUnderEveryRowFollowsTheSetting_data();
    void lineUnderEveryRowFollowsTheSetting();
    void columnsAreClippedToTheirWidth();
    void unknownFieldFailsBeforeAnythingIsDrawn();
    void tableThatCannotBeOpenedFails();
    void setupValuesAreReadAsStored_data();
    void setupValuesAreReadAsStored();
    void firstStartGivesDefaultsFromTheChoiceList();
    void missingChoiceListNamesTheFile();
};

// Two line lengths with the line switched on, and one case with it switched off.
void TestTablePrint::lineUnderEveryRowFollowsTheSetting_data() {
    QTest::addColumn<bool>("linie");
    QTest::addColumn<int>("length");
    QTest::newRow("lines of 300") << true << 300;
    QTest::newRow("lines of 500") << true << 500;
    QTest::newRow("no lines") << false << 500;
}

void TestTablePrint::lineUnderEveryRowFollowsTheSetting() {
    QFETCH(bool, linie);
    QFETCH(int, length);
    Vehicles vehicles(
        {QStringLiteral("HH-A 1"), QStringLiteral("HH-A 2"), QStringLiteral("HH-A 3")});
    TQVPrintData print;
    print.Linie = linie;
    print.LinieLaenge = length;
    // columns() keeps its contents from one test to the next, so each test sets it before the form
    // is built.
    TQVPrintData::columns() = {column(QStringLiteral("Kennzeichen"), QStringLiteral("Kz"), 8, 90)};
    Printout printout(print, vehicles);
    QCOMPARE(printout.images.size(), 1);
    // The span starts 2 units in from each end of the line, so the pixels at the line's ends have
    // no bearing on the result.
    const QList<int> full = printout.horizontalLines(2, length - 2);
    if (!linie) {
        QVERIFY(full.isEmpty());
        return;
    }
    // One line for each of the three vehicles, each allowed to sit one unit off: row 0 at 100, row
    // 1 at 122, row 2 at 144.
    QCOMPARE(full.size(), 3);
    for (int row = 0; row < 3; ++row)
        QVERIFY2(qAbs(full[row] - (titleHeight + row * rowPitch + 19)) <= 1,
                 qPrintable(QStringLiteral("line %1 at %2").arg(row).arg(full[row])));
    // The line stops at its length.
    QVERIFY(!printout.inked(QRect(length + 3, full[0], 20, 1)));
}

void TestTablePrint::columnsAreClippedToTheirWidth() {
    // Fifteen wide letters, far wider than the 30-unit column at 100.
    const QString longPlate = QStringLiteral("WWWWWWWWWWWWWWW");
    Vehicles vehicles({longPlate});
    TQVPrintData print;
    print.Linie = false;
    TQVPrintData::columns() = {column(QStringLiteral("Kennzeichen"), QStringLiteral("Kz"), 100, 30),
                               column(QStringLiteral("Marke"), QStringLiteral("Marke"), 400, 0),
                               column({}, {}, 250, 50)}; // empty: needs no field
    Printout printout(print, vehicles);
    QCOMPARE(printout.images.size(), 1);
    // Covers the first detail row. Its height of 18 (22 - 4) keeps it clear of the row below.
    const QRect row(0, titleHeight, 700, rowPitch - 4);
    QVERIFY(printout.inked(QRect(100, row.top(), 30, row.height())));
    // The strip starts 3 units past the first column's right edge (130) and stops at 383, before
    // the make column at 400.
    QVERIFY2(!printout.inked(QRect(133, row.top(), 250, row.height())),
             "a long text runs past its column");
    // Width 0: the caption prints, the data does not.
    QVERIFY(printout.text.contains(QStringLiteral("Marke")));
    // The caption appears in the PDF text, but the value under it does not, and nothing is drawn
    // where it would stand.
    QVERIFY(!printout.text.contains(QStringLiteral("VW")));
    QVERIFY(!printout.inked(QRect(395, row.top(), 100, row.height())));
}

// "Farbe" is not a field of the table, so makeForm must throw before anything is drawn.
void TestTablePrint::unknownFieldFailsBeforeAnythingIsDrawn() {
    Vehicles vehicles({QStringLiteral("HH-A 1")});
    TQVPrintData print;
    TQVPrintData::columns() = {column(QStringLiteral("Kennzeichen"), QStringLiteral("Kz"), 8, 90),
                               column(QStringLiteral("Farbe"), QStringLiteral("Farbe"), 200, 90)};
    try {
        print.makeForm(*vehicles.table, *vehicles.source);
        QFAIL("a missing field was not reported");
    } catch (const EngineError& e) {
        QCOMPARE(e.message(), QStringLiteral("Feld 'Farbe' nicht gefunden"));
    }
    // The printer instance must still be idle after the failure.
    QCOMPARE(TPGPrinter::instance().state(), TPGPrinter::State::Idle);
}

// The folder has no tables, so opening Master.db in it fails.
void TestTablePrint::tableThatCannotBeOpenedFails() {
    test::TempFolder empty;
    TQVPrintData print;
    print.TablePath = empty.path();
    print.Table = QStringLiteral("Master.db");
    print.Print = TQVPrintData::PrintMode::TQVPrint;
    QVERIFY_THROWS_EXCEPTION(EngineError, print.PrintTable());
    // The failure leaves no pages behind in the printer instance.
    QCOMPARE(TPGPrinter::instance().pageCount(), 0);
}

// Decimal and 0x-prefixed hexadecimal values are read as numbers. A text that is not a number, or
// a key that was never written, reads as 0.
void TestTablePrint::setupValuesAreReadAsStored_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QStringLiteral("120") << 120;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << 31;
    QTest::newRow("not a number") << QStringLiteral("links") << 0;
    QTest::newRow("missing") << QString() << 0;
}

void TestTablePrint::setupValuesAreReadAsStored() {
    QFETCH(QString, position);
    QFETCH(int, expected);
    // Gives the test a settings location of its own, so no stored set-up of another test is seen.
    test::ScopedSettingsFolder settings;
    {
        // Kept inside its own block so the store is written, closed and destroyed before readSetup
        // reads the same settings.
        SettingsStore store;
        QVERIFY(store.open());
        // The "missing" row writes no Position3 key at all.
        if (!position.isNull())
            store.writeString(printsetup::Section, QStringLiteral("Position3"), position);
        // A caption of 70 characters, which comes back with a length of exactly
        // printsetup::maxTextLength.
        store.writeString(printsetup::Section, QStringLiteral("Text3"),
                          QString(70, QLatin1Char('x')));
        store.writeString(printsetup::Section, QStringLiteral("Verweis3"), QStringLiteral("Marke"));
        QVERIFY(store.close());
    }
    TQVPrintData print;
    QVERIFY(print.readSetup());
    // Keys are numbered from 1, so Position3, Text3 and Verweis3 belong to index 2.
    const PrintColumn& third = TQVPrintData::columns()[2];
    QCOMPARE(third.position, expected);
    QCOMPARE(third.verweis, QStringLiteral("Marke"));
    QCOMPARE(third.text.size(), printsetup::maxTextLength);
    // No Weite3 is written, so the width reads as 0.
    QCOMPARE(third.weite, 0);
    // A stored set-up is taken as it stands: the other columns stay empty.
    QCOMPARE(TQVPrintData::columns()[0], PrintColumn{});
}

void TestTablePrint::firstStartGivesDefaultsFromTheChoiceList() {
    test::ScopedSettingsFolder settings;
    TQVPrintData print;
    // Cleared first, so the defaults that are checked must come from readSetup and not from an
    // earlier test.
    TQVPrintData::columns() = {};
    QVERIFY(print.readSetup());
    QCOMPARE(TQVPrintData::columns(), printsetup::defaults());
    QCOMPARE(TQVPrintData::columns()[0].verweis, QStringLiteral("Kennzeichen"));
    // Points at the choice list in the source data folder.
    print.Path = QStringLiteral(QV_SOURCE_DATA_DIR);
    const QStringList choices = printsetup::readChoiceList(print.choiceListPath());
    int right = 0;
    // Every default column that names a field must find that field in the choice list. The
    // right-most edge, position + width, is collected for the page check.
    for (const PrintColumn& c : printsetup::defaults()) {
        if (!c.verweis.isEmpty())
            QVERIFY2(choices.contains(c.verweis), qPrintable(c.verweis));
        right = std::max(right, c.position + c.weite);
    }
    QVERIFY2(right <= 718, "the default columns leave a portrait A4 page");
    // Written back, the set-up is read again as written.
    TQVPrintData::columns()[1].text = QStringLiteral("Hersteller");
    // A round trip: the changed caption is written, the columns are cleared, and the set-up is
    // read back.
    QVERIFY(print.writeSetup());
    TQVPrintData::columns() = {};
    QVERIFY(print.readSetup());
    QCOMPARE(TQVPrintData::columns()[1].text, QStringLiteral("Hersteller"));
}

void TestTablePrint::missingChoiceListNamesTheFile() {
    test::TempFolder empty;
    TQVPrintData print;
    print.Path = empty.path();
    try {
        printsetup::readChoiceList(print.choiceListPath());
        QFAIL("no error for a missing file");
    } catch (const EngineError& e) {
        // The message starts with "Kann Datei " and names the choice list file.
        QVERIFY(e.message().startsWith(QStringLiteral("Kann Datei ")));
        QVERIFY(e.message().contains(QStringLiteral("wahl_D.txt")));
    }
}

QTEST_MAIN(TestTablePrint)
#include "tst_tableprint.moc"
