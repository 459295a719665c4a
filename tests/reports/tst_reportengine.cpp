// The banded report engine, run into a page store and read back as PDF
// text: what prints, in which order, on which page.
#include "reports/PageImage.h"
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "reports/ReportForm.h"
#include "reports/widgets/SystemPrinterPort.h"
#include "store/DataSource.h"
#include "store/EngineError.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"

#include <QtTest>

using namespace qv;

namespace {

using Ctl = ReportForm::ControlRow;
using Kind = ReportForm::Kind;

// A table of list rows in a temporary folder, with a data source on it.
struct ListTable {
    // The member initialisers run before this body, so folder already exists when its path is
    // used.
    ListTable() {
        TableDef def;
        def.fileName = QStringLiteral("Liste.db");
        def.innerName = QStringLiteral("Liste");
        def.fields = {{QStringLiteral("Kennzeichen"), FieldType::Text, 15},
                      {QStringLiteral("Gruppe"), FieldType::Text, 10},
                      {QStringLiteral("Km"), FieldType::Integer},
                      {QStringLiteral("Liter"), FieldType::Number},
                      {QStringLiteral("Notiz"), FieldType::Memo}};
        // Creates the file with the five fields before the Table opens it.
        schema::createTable(folder.path(), def);
        table = std::make_unique<Table>(folder.path(), QStringLiteral("Liste.db"));
        table->open();
        // The data source reads through the opened table; every test hands it to the report and to
        // its field controls.
        source = std::make_unique<DataSource>(table.get(), nullptr);
    }
    void add(const QVariantMap& values) { test::appendRecord(*table, values); }
    // Adds plates "K-1" to "K-count" in order, other fields left empty.
    void addPlates(int count) {
        for (int i = 1; i <= count; ++i)
            add({{QStringLiteral("Kennzeichen"), QStringLiteral("K-%1").arg(i)}});
    }
    // Declared first, so the folder is made before the table and removed after the table and its
    // data source.
    test::TempFolder folder;
    std::unique_ptr<Table> table;
    std::unique_ptr<DataSource> source;
};

// A report form on a store without printer (pages of 748 x 1080).
struct Report {
    Report() {
        form.report().setStore(store);
        // Turned off so no progress window comes up during a run.
        form.report().ShowProgress = false;
    }
    TPagora& report() { return form.report(); }
    // Adds a band of the given type and height to the form, then places the controls built by
    // label(), field(), sysData() or calc() on it, bound to source when given.
    TPGBand* band(TBandType type, int height, const QList<Ctl>& rows,
                  DataSource* source = nullptr) {
        TPGBand* band = form.addBand(type, height);
        form.addControls(band, source, rows);
        return band;
    }
    // Makes the pages and returns the text of each, the store idle again.
    QStringList pages() {
        // A run that produced nothing returns a marker, so comparisons show the reason instead of
        // an empty list.
        if (!report().makePages())
            return {QStringLiteral("<no pages>")};
        const QString pdf = scratch.filePath(QStringLiteral("bericht.pdf"));
        const bool written = store.exportPdf(pdf);
        // Pages are cleared before the result is checked, so the store is empty again whether the
        // export worked or not.
        store.ClearPages();
        if (!written)
            return {QStringLiteral("<no pdf>")};
        QStringList result;
        for (const QString& page : test::pdfPages(pdf))
            result << test::words(page);
        return result;
    }
    // Declared before form, so the form is destroyed before the store it was given in the
    // constructor.
    TPGPrinter store;
    ReportForm form;
    test::TempFolder scratch;
};

// Labels get no width; their caption is printed as given, 2 units below the band top.
Ctl label(const QString& caption, int left = 10, int top = 2) {
    Ctl row;
    row.kind = Kind::Label;
    row.text = caption;
    row.left = left;
    row.top = top;
    return row;
}

Ctl field(const QString& name, int left = 10, int width = 150) {
    Ctl row;
    row.kind = Kind::Field;
    row.text = name;
    row.left = left;
    row.top = 2;
    row.width = width;
    return row;
}

// The prefix is printed in front of the value, e.g. "Seite " with page number 1 gives "Seite 1".
Ctl sysData(TPGSysDataType data, const QString& prefix, int left = 10) {
    Ctl row;
    row.kind = Kind::SysData;
    row.data = data;
    row.text = prefix;
    row.left = left;
    row.top = 2;
    row.width = 200;
    return row;
}

// An empty mask leaves the value in its default format; averagesAndMasks() shows both forms.
Ctl calc(const QString& name, TPGCalcOperation operation, const QString& mask, int left) {
    Ctl row;
    row.kind = Kind::Calc;
    row.text = name;
    row.operation = operation;
    row.printMask = mask;
    row.left = left;
    row.top = 2;
    row.width = 100;
    return row;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void emptyDataSetGivesOnePageWithTitleSummaryAndFooter();
    void withoutDataSourceTheDetailPrintsOnce();
    void bandEndingOnTheFooterLineMovesOn();
    void forceNewPageActsFromTheSecondDetailOfAPage();
    void groupsBreakOnDisplayTextsAndFootersShowTheLastRecord();
    void averagesAndMasks_data();
    void averagesAndMasks();
    void marginViewsKeepOneValueInInches();
    void memoFieldGrowsItsBandForThatRecordOnly();
    void detailLinksPrintBeforeAndAfterTheirMaster();
    void filterSkipsRecordsAndColumnsFillSideBySide();
    void printWithDialogPrintsTheChosenRange();
    void cancelledRunLeavesTheStoreIdle();
    void failedRunLeavesTheStoreIdleAndPassesTheError();
    void pdfMadeDirectlyReadsLikeThePdfOfKeptPages();
    void fieldsFollowTheirNamesWhenTheQueryChangesItsColumns();
    void pdfMadeDirectlyLeavesNoFileWhenTheRunStops();
    void textsAndMemosDrawInTheirFontColour_data();
    void textsAndMemosDrawInTheirFontColour();
};

void TestReportEngine::emptyDataSetGivesOnePageWithTitleSummaryAndFooter() {
    ListTable data;
    Report r;
    r.report().Source = data.source.get();
    r.band(TBandType::rbTitle, 30, {label(QStringLiteral("Fahrzeugliste"))});
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    r.band(TBandType::rbSummary, 20,
           {sysData(TPGSysDataType::pgsDetailCount, QStringLiteral("Anzahl "))});
    r.band(TBandType::rbPageFooter, 20,
           {sysData(TPGSysDataType::pgsPageNumber, QStringLiteral("Seite "))});
    // With no records the detail prints nothing, but title, summary, a count of 0 and the footer
    // still give exactly one page.
    QCOMPARE(r.pages(), QStringList{QStringLiteral("Fahrzeugliste Anzahl 0 Seite 1")});
}

void TestReportEngine::withoutDataSourceTheDetailPrintsOnce() {
    Report r;
    r.band(TBandType::rbDetail, 20, {label(QStringLiteral("Einmal"))});
    r.band(TBandType::rbSummary, 20,
           {sysData(TPGSysDataType::pgsDetailNo, QStringLiteral("Nr. "))});
    // With no data source the detail runs once, and the detail number read in the summary has
    // moved on to 2.
    QCOMPARE(r.pages(), QStringList{QStringLiteral("Einmal Nr. 2")});
}

void TestReportEngine::bandEndingOnTheFooterLineMovesOn() {
    // Footer line at 1080 - 40 = 1040: 26 bands of 40 would end exactly on it.
    ListTable data;
    // 25 bands end at 1000; the 26th would end at 1040 exactly, so it moves to page 2.
    data.addPlates(26);
    Report r;
    r.report().Source = data.source.get();
    r.band(TBandType::rbDetail, 40, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    r.band(TBandType::rbPageFooter, 40,
           {sysData(TPGSysDataType::pgsPageNumber, QStringLiteral("Seite "))});
    const QStringList pages = r.pages();
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("K-25 Seite 1")));
    QCOMPARE(pages[1], QStringLiteral("K-26 Seite 2"));
}

void TestReportEngine::forceNewPageActsFromTheSecondDetailOfAPage() {
    ListTable data;
    data.addPlates(3);
    Report r;
    r.report().Source = data.source.get();
    r.band(TBandType::rbTitle, 20, {label(QStringLiteral("Titel"))});
    TPGBand* detail =
        r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    // The first detail stays on the title's page; each later detail starts a new one, giving three
    // pages for three records.
    detail->ForceNewPage = true;
    QCOMPARE(r.pages(), (QStringList{QStringLiteral("Titel K-1"), QStringLiteral("K-2"),
                                     QStringLiteral("K-3")}));
}

void TestReportEngine::groupsBreakOnDisplayTextsAndFootersShowTheLastRecord() {
    ListTable data;
    // Two empty groups fall together, while "x" and "X" form separate groups, so the break
    // compares texts case by case.
    const QStringList groups = {QString(), QString(), QStringLiteral("x"), QStringLiteral("x"),
                                QStringLiteral("X")};
    for (int i = 0; i < groups.size(); ++i)
        data.add({{QStringLiteral("Kennzeichen"), QStringLiteral("K-%1").arg(i + 1)},
                  {QStringLiteral("Gruppe"), groups[i]},
                  {QStringLiteral("Km"), (i + 1) * 10}});
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    TPGBand* header =
        r.band(TBandType::rbTitle, 20,
               {label(QStringLiteral("Kopf")), field(QStringLiteral("Gruppe"), 60)}, source);
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, source);
    TPGBand* footer =
        r.band(TBandType::rbTitle, 20,
               {label(QStringLiteral("Ende")), field(QStringLiteral("Kennzeichen"), 60, 80),
                calc(QStringLiteral("Km"), TPGCalcOperation::pgcSUM, QString(), 150)},
               source);
    // The two bands were added as title bands; addGroup makes them the group's header and footer,
    // as the next checks show.
    TPGGroup* group = r.form.addGroup(source, QStringLiteral("Gruppe"), header, footer);
    QCOMPARE(header->BandType, TBandType::rbGroupHeader);
    QCOMPARE(footer->BandType, TBandType::rbGroupFooter);
    QCOMPARE(group->Level, 0);
    // Every sum restarts after the group footer, e.g. Km 10 + 20 = 30 for the first group, 30 + 40
    // = 70 for the second and 50 for the last.
    for (const auto& component : r.form.components())
        if (auto* sum = dynamic_cast<TPGDBCalc*>(component.get()))
            sum->ResetBand = footer;
    // Each footer shows the group's last record, K-2, K-4 and K-5, not the first record of the
    // next group.
    QCOMPARE(r.pages(), QStringList{QStringLiteral("Kopf K-1 K-2 Ende K-2 30 "
                                                   "Kopf x K-3 K-4 Ende K-4 70 "
                                                   "Kopf X K-5 Ende K-5 50")
                                        .simplified()});
}

void TestReportEngine::averagesAndMasks_data() {
    QTest::addColumn<QVariantList>("km");
    QTest::addColumn<QVariantList>("litres");
    QTest::addColumn<QString>("expected");
    // Km 1 and 2 average 1.5, printed as 1; litres average 1.75 with mask "0.00"; the sum 3.5 with
    // "#,##0.00" gives "3,50"; the count is 2.
    QTest::newRow("integer average drops the fraction")
        << QVariantList{1, 2} << QVariantList{1.5, 2.0} << QStringLiteral("1 1,75 3,50 2");
    QTest::newRow("no records") << QVariantList{} << QVariantList{}
                                << QStringLiteral("0 0,00 0,00 0");
    // Km (1000000 + 2000001) / 2 = 1500000.5 prints as 1500000; litres 1234.8 / 2 = 617.4 gives
    // "617,40", and the sum is grouped with a dot as "1.234,80".
    QTest::newRow("grouped thousands")
        << QVariantList{1000000, 2000001} << QVariantList{1234.5, 0.3}
        << QStringLiteral("1500000 617,40 1.234,80 2");
}

void TestReportEngine::averagesAndMasks() {
    QFETCH(QVariantList, km);
    QFETCH(QVariantList, litres);
    QFETCH(QString, expected);
    ListTable data;
    for (int i = 0; i < km.size(); ++i)
        data.add({{QStringLiteral("Km"), km[i]}, {QStringLiteral("Liter"), litres[i]}});
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    // A detail band without controls still steps through the records for the sums, yet prints
    // nothing, so the summary is the page's only text.
    r.band(TBandType::rbDetail, 20, {}, source);
    r.band(
        TBandType::rbSummary, 20,
        {calc(QStringLiteral("Km"), TPGCalcOperation::pgcAVERAGE, QString(), 10),
         calc(QStringLiteral("Liter"), TPGCalcOperation::pgcAVERAGE, QStringLiteral("0.00"), 120),
         calc(QStringLiteral("Liter"), TPGCalcOperation::pgcSUM, QStringLiteral("#,##0.00"), 230),
         calc(QStringLiteral("Liter"), TPGCalcOperation::pgcCOUNT, QString(), 340)},
        source);
    QCOMPARE(r.pages(), QStringList{expected});
}

void TestReportEngine::marginViewsKeepOneValueInInches() {
    ReportForm form;
    TPagora& report = form.report();
    // The value is in tenths of an inch: 5 reads back as 0.5 inch, and 12.7 mm is rounded to 13
    // mm.
    report.setLeftMarginInches(5);
    QCOMPARE(report.leftMarginInInches(), 0.5);
    QCOMPARE(report.LeftMarginMM(), 13);
    // 25 mm is kept exactly as 25 / 25.4 inch, while the tenths view rounds 9.84 to 10.
    report.setLeftMarginMM(25);
    QVERIFY(qAbs(report.leftMarginInInches() - 25 / 25.4) < 1e-9);
    QCOMPARE(report.LeftMarginInches(), 10);
    report.setColumnMarginMM(10);
    // 10 mm is 0.39 inch, which reads as 4 tenths.
    QCOMPARE(report.ColumnMarginInches(), 4);
    report.setPaperWidth(2100);
    // A width of its own makes the paper size custom; choosing A4 sets the width back to 0.
    QCOMPARE(report.paperSize(), TPaperSize::pgpCustom);
    report.setPaperSize(TPaperSize::pgpA4);
    QCOMPARE(report.paperWidth(), 0);
}

void TestReportEngine::memoFieldGrowsItsBandForThatRecordOnly() {
    // 51 bands of 20 fit above the footer line at 1040; a three-line memo
    // takes two more heights, so the page holds 49.
    ListTable data;
    for (int i = 1; i <= 51; ++i)
        data.add(
            {{QStringLiteral("Kennzeichen"), QStringLiteral("K-%1").arg(i)},
             {QStringLiteral("Notiz"), i == 2 ? QStringLiteral("Zeile eins\nZeile zwei\nZeile drei")
                                              : QStringLiteral("kurz")}});
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    Ctl note = field(QStringLiteral("Notiz"), 200, 300);
    // One line's height, so the second record's three-line memo has to grow its band to 60.
    note.height = 20;
    Ctl plate = field(QStringLiteral("Kennzeichen"));
    plate.height = 20;
    r.band(TBandType::rbDetail, 20, {plate, note}, source);
    r.band(TBandType::rbPageFooter, 40, {label(QStringLiteral("Fuss"))});
    const QStringList pages = r.pages();
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("K-2 Zeile eins Zeile zwei Zeile drei K-3 kurz")),
             qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("K-49 kurz Fuss")));
    QCOMPARE(pages[1], QStringLiteral("K-50 kurz K-51 kurz Fuss"));
}

void TestReportEngine::detailLinksPrintBeforeAndAfterTheirMaster() {
    ListTable data;
    data.addPlates(2);
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, source);
    TPGBand* before = r.band(TBandType::rbSubDetail, 20, {label(QStringLiteral("vorher"))});
    TPGBand* after = r.band(TBandType::rbSubDetail, 20, {label(QStringLiteral("danach"))});
    TPGBand* afterHeader = r.band(TBandType::rbGroupHeader, 20, {label(QStringLiteral("Kopf"))});
    // With no data source and no OnNeedData, this link prints its band once per master record,
    // before it because of PrintBefore.
    TPGDetailLink* first = r.form.addDetailLink(&r.report(), nullptr, before);
    first->PrintBefore = true;
    TPGDetailLink* second = r.form.addDetailLink(&r.report(), nullptr, after);
    second->HeaderBand = afterHeader;
    int supplied = 0;
    // Calls 1 and 2 answer more, call 3 ends the rows; the counter keeps running (4, 5, then 6
    // ends), so each master gets two "danach" under one "Kopf".
    second->OnNeedData = [&supplied](bool& more) {
        more = (++supplied % 3) != 0;
    };
    QCOMPARE(r.pages(), QStringList{QStringLiteral(
                            "vorher K-1 Kopf danach danach vorher K-2 Kopf danach danach")});
}

void TestReportEngine::filterSkipsRecordsAndColumnsFillSideBySide() {
    ListTable data;
    data.addPlates(6);
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    r.report().setColumns(2);
    // Reads the table's current record, so every record but K-1 is printed.
    r.report().OnFilter = [&data](bool& print) {
        print = data.table->asString(QStringLiteral("Kennzeichen")) != QLatin1String("K-1");
    };
    r.band(TBandType::rbColumnHeader, 20, {label(QStringLiteral("Spalte"))});
    // Footer line at 1080 - 1000 = 80: two bands of 20 under the column header.
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, source);
    // With the footer line at 80 each column holds two records, and two columns hold K-2 to K-5;
    // K-6 starts page 2.
    r.band(TBandType::rbPageFooter, 1000, {});
    const QStringList pages = r.pages();
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].contains(QStringLiteral("K-2")) && pages[0].contains(QStringLiteral("K-5")),
             qPrintable(pages[0]));
    QVERIFY(!pages.join(QLatin1Char(' ')).contains(QStringLiteral("K-1 ")));
    QVERIFY(pages[1].contains(QStringLiteral("K-6")));
}

void TestReportEngine::printWithDialogPrintsTheChosenRange() {
    test::TempFolder folder;
    const QString pdf = folder.filePath(QStringLiteral("druck.pdf"));
    SystemPrinterPort port;
    port.printer().setOutputFormat(QPrinter::PdfFormat);
    port.printer().setOutputFileName(pdf);
    Report r;
    r.store.setPrinterPort(&port);
    // The handler answers the dialog in place of the user; the two numbers are the first and last
    // page, 2 and 3, of the five pages made.
    r.store.setPrintDialogHandler([](TPGPrinter&) {
        return TPGPrinter::PrintChoice{true, 2, 3, {}};
    });
    r.report().DisplayPrintDialog = true;
    r.report().ReportTitle = QStringLiteral("Fünf Seiten");
    int record = 0;
    // Calls 1 to 5 answer more and call 6 ends, so five details, each on its own page through
    // ForceNewPage.
    r.report().OnNeedData = [&record](bool& more) {
        more = ++record <= 5;
    };
    TPGBand* detail = r.band(TBandType::rbDetail, 20,
                             {sysData(TPGSysDataType::pgsDetailNo, QStringLiteral("Datensatz "))});
    detail->ForceNewPage = true;
    // The page header is added after the detail and still heads every page.
    r.band(TBandType::rbPageHeader, 20, {sysData(TPGSysDataType::pgsReportTitle, QString())});
    r.report().Print();
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(test::words(pages[0]), QStringLiteral("Fünf Seiten Datensatz 2"));
    QCOMPARE(test::words(pages[1]), QStringLiteral("Fünf Seiten Datensatz 3"));
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
}

void TestReportEngine::cancelledRunLeavesTheStoreIdle() {
    ListTable data;
    data.addPlates(10);
    Report r;
    r.report().Source = data.source.get();
    int details = 0;
    bool endPrinted = false;
    r.report().BeforeDetail = [&] {
        // Cancelling in the third detail ends the run: makePages() returns false, yet AfterPrint
        // still runs.
        if (++details == 3)
            r.store.cancel();
    };
    r.report().AfterPrint = [&] {
        endPrinted = true;
    };
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    QVERIFY(!r.report().makePages());
    QCOMPARE(details, 3);
    QVERIFY(endPrinted);
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
    // BeforePrint refusing cancels too.
    r.report().BeforePrint = [](bool& print) {
        print = false;
    };
    QVERIFY(!r.report().makePages());
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
}

void TestReportEngine::failedRunLeavesTheStoreIdleAndPassesTheError() {
    ListTable data;
    data.addPlates(3);
    Report r;
    r.report().Source = data.source.get();
    r.report().BeforeDetail = [] {
        throw EngineError(QStringLiteral("Lesefehler"));
    };
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    // The error reaches the caller unchanged, and the store is still reset to idle.
    QVERIFY_THROWS_EXCEPTION(EngineError, r.report().makePages());
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
    r.report().BeforeDetail = nullptr;
    // The next run prints all three records, so the failed run left nothing behind.
    QCOMPARE(r.pages(), QStringList{QStringLiteral("K-1 K-2 K-3")});
}

// A run straight into a PDF keeps no pages; its file must read exactly as
// the file exported from the kept pages: positions, clipping, fonts, frames.
void TestReportEngine::pdfMadeDirectlyReadsLikeThePdfOfKeptPages() {
    ListTable data;
    // 120 rows: a group text with an umlaut and a comma, Km up to 148080, and a memo on every
    // ninth row.
    for (int i = 1; i <= 120; ++i)
        data.add({{QStringLiteral("Kennzeichen"), QStringLiteral("K-%1").arg(i)},
                  {QStringLiteral("Gruppe"),
                   i % 2 ? QStringLiteral("Müller, J.") : QStringLiteral("Weiß")},
                  {QStringLiteral("Km"), i * 1234},
                  {QStringLiteral("Notiz"), i % 9 ? QString()
                                                  : QStringLiteral("erste Zeile zweite Zeile "
                                                                   "dritte Zeile der Notiz")}});
    Report r;
    DataSource* source = data.source.get();
    r.report().Source = source;
    r.report().PageFrame.DrawTop = r.report().PageFrame.DrawBottom = true;
    r.report().ReportTitle = QStringLiteral("Liste");
    r.band(TBandType::rbTitle, 30, {sysData(TPGSysDataType::pgsReportTitle, QString())});
    TPGBand* header =
        r.band(TBandType::rbPageHeader, 24,
               {label(QStringLiteral("Kennzeichen")), label(QStringLiteral("Km"), 300)});
    header->Font.setBold(true);
    header->Frame.DrawBottom = true;
    Ctl km = field(QStringLiteral("Km"), 250, 100);
    km.alignment = TPGAlignment::taRightJustify;
    Ctl driver = field(QStringLiteral("Gruppe"), 400, 40); // too narrow: clipped
    Ctl note = field(QStringLiteral("Notiz"), 500, 120);
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen")), km, driver, note},
           source);
    r.band(TBandType::rbPageFooter, 24, {sysData(TPGSysDataType::pgsPageNumber, "Seite ", 300)});

    // Same as Report::pages(), but keeps each page's full text so the comparison is exact.
    const QStringList kept = [&] {
        if (!r.report().makePages())
            return QStringList{QStringLiteral("<no pages>")};
        const QString pdf = r.scratch.filePath(QStringLiteral("behalten.pdf"));
        const bool written = r.store.exportPdf(pdf);
        r.store.ClearPages();
        return written ? test::pdfPages(pdf) : QStringList{QStringLiteral("<no pdf>")};
    }();
    const QString direct = r.scratch.filePath(QStringLiteral("direkt.pdf"));
    QString error;
    QVERIFY2(r.report().exportPdf(direct, &error), qPrintable(error));
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
    QVERIFY(kept.size() >= 3);
    // Though the direct run keeps no pages, the page count is that run's and matches the kept
    // run's.
    QCOMPARE(r.store.pageCount(), kept.size());
    QCOMPARE(test::pdfPages(direct), kept);
}

void TestReportEngine::pdfMadeDirectlyLeavesNoFileWhenTheRunStops() {
    ListTable data;
    data.addPlates(80);
    Report r;
    r.report().Source = data.source.get();
    r.band(TBandType::rbDetail, 20, {field(QStringLiteral("Kennzeichen"))}, data.source.get());
    const QString pdf = r.scratch.filePath(QStringLiteral("bericht.pdf"));
    int details = 0;
    r.report().BeforeDetail = [&] {
        if (++details == 70)
            r.store.cancel();
    };
    QString error;
    // A cancel is no error: the call returns false, leaves error empty and writes no file.
    QVERIFY(!r.report().exportPdf(pdf, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);

    r.report().BeforeDetail = [] {
        throw EngineError(QStringLiteral("Lesefehler"));
    };
    QVERIFY_THROWS_EXCEPTION(EngineError, r.report().exportPdf(pdf));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);

    r.report().BeforeDetail = nullptr;
    // The folder "fehlt" does not exist and is not created, so the export fails with a message.
    QVERIFY(!r.report().exportPdf(r.scratch.filePath(QStringLiteral("fehlt/bericht.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("kann nicht angelegt werden")));
    QCOMPARE(r.store.state(), TPGPrinter::State::Idle);
    QVERIFY(r.report().exportPdf(pdf));
    // 80 bands of 20 on pages of 1080 with no footer make two pages.
    QCOMPARE(test::pdfPages(pdf).size(), 2);
}

// Controls keep where their field was found; the same query object opened
// again with other columns must not print the column now at that place.
void TestReportEngine::fieldsFollowTheirNamesWhenTheQueryChangesItsColumns() {
    ListTable data;
    data.add({{QStringLiteral("Kennzeichen"), QStringLiteral("K-1")},
              {QStringLiteral("Gruppe"), QStringLiteral("Nord")},
              {QStringLiteral("Km"), 4711}});
    Query query;
    query.setFolder(data.folder.path());
    DataSource source(&query, nullptr);
    Report r;
    r.report().Source = &source;
    r.band(TBandType::rbDetail, 20,
           {field(QStringLiteral("Kennzeichen")), field(QStringLiteral("km"), 200)}, &source);
    const struct {
        const char* sql;
        const char* printed;
    } cases[] = {{"SELECT Kennzeichen, Km FROM Liste", "K-1 4711"},
                 {"SELECT Km, Gruppe, Kennzeichen FROM Liste", "K-1 4711"},
                 {"SELECT Gruppe, Kennzeichen FROM Liste", "K-1"}};
    for (const auto& c : cases) {
        // The query is closed before its SQL changes and reopened with the new columns.
        query.close();
        query.setSql(QString::fromLatin1(c.sql));
        query.open();
        QCOMPARE(r.pages(), QStringList{QString::fromLatin1(c.printed)});
    }
}

// The three routes a page takes to an image: recorded in the store, saved to a file and loaded
// again, or drawn straight into a PDF.
enum class PageOutput { Recorded, ReportFile, DirectPdf };

void TestReportEngine::textsAndMemosDrawInTheirFontColour_data() {
    QTest::addColumn<PageOutput>("output");
    QTest::newRow("recorded page") << PageOutput::Recorded;
    QTest::newRow("report file") << PageOutput::ReportFile;
    QTest::newRow("pdf made directly") << PageOutput::DirectPdf;
}

void TestReportEngine::textsAndMemosDrawInTheirFontColour() {
    QFETCH(PageOutput, output);
    const QColor red(160, 0, 0), green(0, 128, 0), blue(0, 0, 200);
    Report r;
    TPGBand* band = r.form.addBand(TBandType::rbDetail, 120);
    band->Font.setPixelSize(16);
    band->Font.setBold(true);
    band->Font.Color = red;
    const QList<TPGCustomControl*> labels = r.form.addControls(
        band, nullptr,
        {label(QStringLiteral("Geerbt"), 10), label(QStringLiteral("Eigene"), 150),
         label(QStringLiteral("Schwarz"), 300)});
    labels[1]->Font = TPGFont(band->Font, green);
    // With ParentFont off the label draws in its own font, here the band's font in green.
    labels[1]->ParentFont = false;
    labels[2]->Font = QFont(band->Font); // a plain font: black
    labels[2]->ParentFont = false;
    // Placed at 10, 40 with a size of 200 x 60, so its first line falls in the last expected area.
    auto* memo = r.form.add<TPGMemo>(band, 10, 40, 200, 60);
    memo->Lines = {QStringLiteral("Notiz")};
    memo->Font = TPGFont(band->Font, blue);
    memo->ParentFont = false;

    test::PageImage page;
    const QString file = r.scratch.filePath(QStringLiteral("farben"));
    if (output == PageOutput::DirectPdf) {
        QVERIFY(r.report().exportPdf(file));
        // The store's offsets shift the PDF image so that areas are measured in the same page
        // coordinates as the recorded pages.
        page = test::pdfPageImage(file, 1, QPoint(r.store.offsetLeft(), r.store.offsetTop()));
    } else {
        QVERIFY(r.report().makePages());
        if (output == PageOutput::Recorded) {
            page = test::recordedPageImage(r.store, 1);
        } else {
            // Saved and loaded through a second printer, so the colours must survive the report
            // file.
            QVERIFY(r.store.SavePages(file));
            TPGPrinter loaded;
            QVERIFY(loaded.LoadPages(file));
            page = test::recordedPageImage(loaded, 1);
            loaded.ClearPages();
        }
        r.store.ClearPages();
    }
    QVERIFY(!page.image.isNull());
    const struct {
        QRect area;
        QColor ink;
    } expected[] = {
        {QRect(10, 2, 50, 16), red},        // inherits the band's font and its colour
        {QRect(150, 2, 50, 16), green},     // its own font
        {QRect(300, 2, 50, 16), Qt::black}, // its own font, no colour given
        {QRect(10, 40, 40, 16), blue},      // memo
    };
    for (const auto& text : expected) {
        // Takes the darkest colour in the area, i.e. the text's ink, and sameInk() compares it
        // with a tolerance to the expected colour.
        const QColor found = page.darkestInk(text.area);
        QVERIFY2(test::sameInk(found, text.ink),
                 qPrintable(found.name() + QStringLiteral(" instead of ") + text.ink.name()));
    }
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
