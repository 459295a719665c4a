// The fixed reports of the menu "Drucken", run into a page store and read
// back as PDF text: detail preparation, summaries, footers, page numbers.
#include "reports/PageImage.h"
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "reports/ReportCatalogue.h"
#include "store/DataSource.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QtTest>

using namespace qv;

namespace {

// The program's tables in a temporary folder.
struct Tables {
    // Creates the program's table files in the fresh temporary folder. The folder member is built
    // before the constructor body runs, so the path already exists.
    Tables() { schema::createTables(folder.path()); }
    // Opens one table of the folder by file name. The caller owns the returned table.
    std::unique_ptr<Table> open(const QString& name) {
        auto table = std::make_unique<Table>(folder.path(), name);
        table->open();
        return table;
    }
    test::TempFolder folder;
};

// Runs a report form into its own store; the text of each page.
QStringList pagesOf(CatalogueReportForm& form, const QString& pdfFolder) {
    // Uses a new store for each call. If no pages are made, a single marker entry is returned, so
    // page-count and text checks fail with something visible.
    TPGPrinter store;
    form.report().setStore(store);
    form.report().ShowProgress = false;
    if (!form.report().makePages())
        return {QStringLiteral("<no pages>")};
    // The PDF always goes to bericht.pdf in the given folder, so each call overwrites the previous
    // one.
    const QString pdf = QDir(pdfFolder).filePath(QStringLiteral("bericht.pdf"));
    const bool written = store.exportPdf(pdf);
    store.ClearPages();
    // The page texts are read back from the written PDF, not from the store, whose pages were
    // cleared just before.
    return written ? test::pdfPages(pdf) : QStringList{QStringLiteral("<no pdf>")};
}

// Builds one person row. Each name in classes becomes a column set to true, and the other fields
// are fixed. For example, person("Albers", {"Klasse 2"}) gives Anzeige "Albers, Eva" and Klasse 2
// = true.
QVariantMap person(const QString& name, const QStringList& classes, const QString& notes = {}) {
    QVariantMap values{{QStringLiteral("Name"), name},
                       {QStringLiteral("Vorname"), QStringLiteral("Eva")},
                       {QStringLiteral("Anzeige"), name + QStringLiteral(", Eva")},
                       {QStringLiteral("Adresse"), QStringLiteral("Hafenweg 1\n20457 Hamburg")},
                       {QStringLiteral("Sonstiges"), notes}};
    for (const QString& held : classes)
        values.insert(held, true);
    return values;
}

QStringList shownClasses(const QString& page) {
    // The \b after the capture means "Klasse 1a" yields "1a" and never "1", and labels are
    // collected in the order they appear on the page.
    static const QRegularExpression label(QStringLiteral("Klasse (1a|1b|1|2|3|4|5)\\b"));
    QStringList found;
    for (auto match = label.globalMatch(page); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

} // namespace

class TestReportCatalogue : public QObject {
    Q_OBJECT
private slots:
    void personDetailShowsExactlyTheHeldClasses_data();
    void personDetailShowsExactlyTheHeldClasses();
    void personDetailPrintsTheCurrentPersonAndStaysOnIt();
    void longMemoIsCutAtItsBox();
    void listWalksAllRowsOverPagesWithNumberedFooters();
    void emptySourcePrintsCaptionsSummaryAndFooter();
    void orientationAndProgressFollowTheCatalogue();
    void captionsAndValuesPrintInTheirColours_data();
    void captionsAndValuesPrintInTheirColours();
};

void TestReportCatalogue::personDetailShowsExactlyTheHeldClasses_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("shown");
    // Rows pair the class columns that are set with the class labels expected on the page.
    QTest::newRow("1 and 3") << QStringList{QStringLiteral("Klasse 1"), QStringLiteral("Klasse 3")}
                             << QStringList{QStringLiteral("1"), QStringLiteral("3")};
    QTest::newRow("none") << QStringList{} << QStringList{};
    // KlPers is held but is not a class label, so only 1a and 5 are shown. The certificate text is
    // checked separately.
    QTest::newRow("1a, 5, carriage of persons")
        << QStringList{QStringLiteral("Klasse 1a"), QStringLiteral("Klasse 5"),
                       QStringLiteral("KlPers")}
        << QStringList{QStringLiteral("1a"), QStringLiteral("5")};
}

void TestReportCatalogue::personDetailShowsExactlyTheHeldClasses() {
    QFETCH(QStringList, held);
    QFETCH(QStringList, shown);
    Tables tables;
    auto persons = tables.open(QStringLiteral("Personen.db"));
    test::appendRecord(*persons, person(QStringLiteral("Albers"), held));
    persons->first();
    DataSource source(persons.get(), nullptr);
    CatalogueReportForm form(CatalogueReport::Personendetail, &source);
    // The form is prepared from the table's current record before its pages are made.
    form.Vorbereiten(*persons);
    const QStringList pages = pagesOf(form, tables.folder.path());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(shownClasses(pages[0]), shown);
    // The passenger certificate line appears exactly when KlPers is held.
    QCOMPARE(pages[0].contains(QStringLiteral("Personenbeförderungschein")),
             held.contains(QStringLiteral("KlPers")));
    // No row holds the heavy-transport column, so its text must never show.
    QVERIFY(!pages[0].contains(QStringLiteral("Schwertransporterlaubnis")));
    QVERIFY(pages[0].contains(reportFooterLine()));
}

void TestReportCatalogue::personDetailPrintsTheCurrentPersonAndStaysOnIt() {
    Tables tables;
    auto persons = tables.open(QStringLiteral("Personen.db"));
    test::appendRecord(*persons, person(QStringLiteral("Albers"), {}, QStringLiteral("erste")));
    test::appendRecord(*persons, person(QStringLiteral("Brandt"), {QStringLiteral("Klasse 2")},
                                        QStringLiteral("zweite Notiz")));
    test::appendRecord(*persons, person(QStringLiteral("Claussen"), {}, QStringLiteral("dritte")));
    // Record 1 is the second record, Brandt. The recNo check at the end relies on this index.
    persons->moveTo(1);
    DataSource source(persons.get(), nullptr);
    CatalogueReportForm form(CatalogueReport::Personendetail, &source);
    form.Vorbereiten(*persons);
    // The pages are joined with form feeds, so the searches cover all pages in one string.
    const QString page = pagesOf(form, tables.folder.path()).join(QLatin1Char('\f'));
    QVERIFY(page.contains(QStringLiteral("Brandt")));
    QVERIFY(page.contains(QStringLiteral("zweite Notiz")));
    QVERIFY(page.contains(QStringLiteral("20457 Hamburg")));
    // Neither the other persons' names nor their notes may appear.
    for (const char* other : {"Albers", "Claussen", "erste", "dritte"})
        QVERIFY2(!page.contains(QLatin1String(other)), other);
    QCOMPARE(shownClasses(page), QStringList{QStringLiteral("2")});
    // Printing leaves the table on the same record.
    QCOMPARE(persons->recNo(), 1);
}

void TestReportCatalogue::longMemoIsCutAtItsBox() {
    Tables tables;
    auto tax = tables.open(QStringLiteral("Steuer.db"));
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Zeile%1").arg(i);
    test::appendRecord(*tax, {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 7")},
                              {QStringLiteral("SteuerBemerkung"), lines.join(QLatin1Char('\n'))},
                              {QStringLiteral("Versicherer"), QStringLiteral("Hansa")}});
    tax->first();
    DataSource source(tax.get(), nullptr);
    CatalogueReportForm form(CatalogueReport::SteuerDetails, &source);
    form.Vorbereiten(*tax);
    const QStringList pages = pagesOf(form, tables.folder.path());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("HH-QV 7")));
    // "Zeile1" alone would also match Zeile10 to Zeile19, so a following space or line break is
    // required.
    QVERIFY(pages[0].contains(QStringLiteral("Zeile1 ")) ||
            pages[0].contains(QStringLiteral("Zeile1\n")));
    // The memo box must end before the twentieth line. The cut memo must not hide the insurer
    // field that follows it.
    QVERIFY2(!pages[0].contains(QStringLiteral("Zeile20")), "the memo ran past its 113 units");
    QVERIFY(pages[0].contains(QStringLiteral("Hansa")));
}

void TestReportCatalogue::listWalksAllRowsOverPagesWithNumberedFooters() {
    Tables tables;
    auto fuel = tables.open(QStringLiteral("Tanken.db"));
    constexpr int refuellings = 60; // more than a landscape page holds
    for (int i = 1; i <= refuellings; ++i)
        test::appendRecord(*fuel, {{QStringLiteral("Kennzeichen"), QStringLiteral("HH-QV 9")},
                                   {QStringLiteral("Km-Stand"), 10000 + i},
                                   {QStringLiteral("Liter"), 40.5}});
    DataSource source(fuel.get(), nullptr);
    // The third argument supplies the summary values: "7,25 l" and an empty second value.
    CatalogueReportForm form(CatalogueReport::Tankbericht, &source,
                             {QStringLiteral("7,25 l"), QString()});
    const QStringList pages = pagesOf(form, tables.folder.path());
    QVERIFY(pages.size() >= 2);
    QStringList kilometres;
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("Fahrzeug")), "captions on every page");
        // The footer is the report's footer line, followed by spaces and the page number, which
        // must equal the page index plus one. The static pattern is built once, at first use.
        static const QRegularExpression footer(reportFooterLine() + QStringLiteral(" +(\\d+)"));
        const auto match = footer.match(pages[p]);
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1).toInt(), p + 1);
        // Each row is the plate number followed by the odometer reading. The readings are
        // collected across all pages, so their count and order show that every row is printed
        // once.
        static const QRegularExpression row(QStringLiteral("HH-QV 9 +(\\d+)"));
        for (auto m = row.globalMatch(pages[p]); m.hasNext();)
            kilometres << m.next().captured(1);
    }
    // 60 readings, running from 10001 to 10060, in table order.
    QCOMPARE(kilometres.size(), refuellings);
    QCOMPARE(kilometres.first(), QStringLiteral("10001"));
    QCOMPARE(kilometres.last(), QStringLiteral("10060"));
    // The summary appears on the last page only.
    QVERIFY(pages.last().contains(QStringLiteral("7,25 l")));
    QVERIFY(!pages.first().contains(QStringLiteral("7,25 l")));
    // After the walk the table stands on its last record, index 59.
    QCOMPARE(fuel->recNo(), refuellings - 1);
}

void TestReportCatalogue::emptySourcePrintsCaptionsSummaryAndFooter() {
    Tables tables;
    auto repairs = tables.open(QStringLiteral("Reparatur.db"));
    DataSource source(repairs.get(), nullptr);
    // An empty repair table still gets the summary values "0,00 DM" and "0 Tage".
    CatalogueReportForm form(CatalogueReport::Reparaturbericht, &source,
                             {QStringLiteral("0,00 DM"), QStringLiteral("0 Tage")});
    const QStringList pages = pagesOf(form, tables.folder.path());
    QCOMPARE(pages.size(), 1);
    const QString words = test::words(pages[0]);
    // The column captions are printed in this order even without rows.
    QVERIFY(words.contains(QStringLiteral("Fahrzeug Kilometerstand Reparatur Kosten Fahrer")));
    QVERIFY(words.contains(QStringLiteral("0,00 DM 0 Tage")));
    // A single page with footer page number 1.
    QVERIFY(words.contains(reportFooterLine() + QStringLiteral(" 1")));
}

void TestReportCatalogue::orientationAndProgressFollowTheCatalogue() {
    struct Expected {
        CatalogueReport report;
        bool landscape;
        bool progress;
    };
    // Fahrtenbuch and Tankbericht are the only landscape entries, and they are also the only ones
    // without progress.
    const Expected catalogue[] = {
        {CatalogueReport::Personenliste, false, true},
        {CatalogueReport::Personendetail, false, true},
        {CatalogueReport::SteuerDetails, false, true},
        {CatalogueReport::SteuerListe, false, true},
        {CatalogueReport::Termine, false, true},
        {CatalogueReport::Ausgaben, false, true},
        {CatalogueReport::Fahrtenbuch, true, false},
        {CatalogueReport::Tankbericht, true, false},
        {CatalogueReport::Reparaturbericht, false, true},
    };
    for (const Expected& expected : catalogue) {
        // With no data source the form is only constructed, so only its report properties are
        // checked.
        CatalogueReportForm form(expected.report, nullptr);
        const QString name = catalogueFormName(expected.report);
        QCOMPARE(form.report().Orientation == TPrinterOrientation::poLandscape, expected.landscape);
        // The form name in the message identifies which catalogue entry failed.
        QVERIFY2(form.report().ShowProgress == expected.progress, qPrintable(name));
        // No catalogue report shows the print dialog, and each one uses the shared footer line.
        QVERIFY2(!form.report().DisplayPrintDialog, qPrintable(name));
        QCOMPARE(form.footerLabel()->Caption, reportFooterLine());
    }
}

void TestReportCatalogue::captionsAndValuesPrintInTheirColours_data() {
    QTest::addColumn<CatalogueReport>("report");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    // The rectangles are in page units on page 1 and are searched for their darkest colour.
    QTest::addColumn<QRect>("caption"); // page units on the first page
    QTest::addColumn<QColor>("captionInk");
    QTest::addColumn<QRect>("value");
    const QColor navy(0, 0, 128);
    const QVariantMap albers = person(QStringLiteral("Albers"), {});
    // Header band 33 high: captions at 12, the first row's texts at 33 + 3.
    QTest::newRow("person list") << CatalogueReport::Personenliste << QStringLiteral("Personen.db")
                                 << albers << QRect(8, 12, 60, 13) << navy << QRect(8, 36, 40, 13);
    // Title band 41 high, then the summary: "Name:" at 16,8 and its value at 128,8.
    QTest::newRow("person detail")
        << CatalogueReport::Personendetail << QStringLiteral("Personen.db") << albers
        << QRect(16, 49, 40, 13) << navy << QRect(128, 49, 50, 13);
    // The fuel report has no title band: its captions start at the top in black, and the first row
    // comes at 41.
    QTest::newRow("fuel report") << CatalogueReport::Tankbericht << QStringLiteral("Tanken.db")
                                 << QVariantMap{{QStringLiteral("Kennzeichen"),
                                                 QStringLiteral("HH-QV 9")}}
                                 << QRect(8, 8, 55, 13) << QColor(Qt::black)
                                 << QRect(8, 41, 50, 13);
}

void TestReportCatalogue::captionsAndValuesPrintInTheirColours() {
    QFETCH(CatalogueReport, report);
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    QFETCH(QRect, caption);
    QFETCH(QColor, captionInk);
    QFETCH(QRect, value);
    Tables tables;
    auto rows = tables.open(table);
    test::appendRecord(*rows, row);
    rows->first();
    DataSource source(rows.get(), nullptr);
    CatalogueReportForm form(report, &source);
    form.Vorbereiten(*rows);
    TPGPrinter store;
    form.report().setStore(store);
    form.report().ShowProgress = false;
    QVERIFY(form.report().makePages());
    // The colours are read from the rendered first page of the store, because PDF text carries no
    // colour.
    const test::PageImage page = test::recordedPageImage(store, 1);
    store.ClearPages();
    // The darkest ink inside the caption rectangle must match the expected caption colour. The
    // message gives the colour found.
    const QColor captionFound = page.darkestInk(caption);
    QVERIFY2(test::sameInk(captionFound, captionInk), qPrintable(captionFound.name()));
    const QColor valueFound = page.darkestInk(value);
    // Values are always printed in black.
    QVERIFY2(test::sameInk(valueFound, Qt::black), qPrintable(valueFound.name()));
}

QTEST_MAIN(TestReportCatalogue)
#include "tst_reportcatalogue.moc"
