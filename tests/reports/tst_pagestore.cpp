// The page store: making pages, printing them through a real QPrinter to
// PDF, report files (round trip and damaged files), PDF export.
#include "reports/PdfText.h"
#include "support/TestSupport.h"

#include "reports/ReportFile.h"
#include "reports/TPGPrinter.h"
#include "reports/widgets/SystemPrinterPort.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtTest>

using namespace qv;

namespace {

// A store on a PDF printer with `count` pages reading "Seite n" and a line.
struct PdfStore {
    // Builds an A4 PDF printer behind the port, attaches the port, switches progress off and draws
    // the pages right away; count 0 gives a store ready for more settings before makePages.
    explicit PdfStore(const QString& pdfFile, int count) {
        port.printer().setOutputFormat(QPrinter::PdfFormat);
        port.printer().setOutputFileName(pdfFile);
        port.printer().setPageSize(QPageSize(QPageSize::A4));
        store.setPrinterPort(&port);
        store.setShowProgress(false);
        makePages(count);
    }
    // Starts a new report each time; only pages after the first need NewPage, because BeginReport
    // already provides page 1.
    void makePages(int count) {
        store.BeginReport();
        store.setTitle(QStringLiteral("Testbericht"));
        for (int p = 1; p <= count; ++p) {
            if (p > 1)
                store.NewPage();
            QPainter& painter = *store.canvas();
            painter.setFont(QFont(QStringLiteral("Arial"), 12));
            painter.drawText(40, 60,
                             QStringLiteral("Seite %1 Kraftstoffverbrauch Ölwechsel").arg(p));
            painter.drawLine(40, 70, 400, 70);
        }
        store.EndReport();
    }
    // port is declared before store, so C++ destroys the store first, while the port it points to
    // still exists.
    SystemPrinterPort port;
    TPGPrinter store;
};

// Cancels the store's work once the position reaches `at`.
class CancellingProgress : public ProgressPort {
public:
    CancellingProgress(TPGPrinter& store, int at) : m_store(store), m_at(at) {}
    void setMaximum(int) override {}
    // Cancels again on every later position as well, not just once at m_at.
    void setPosition(int position) override {
        if (position >= m_at)
            m_store.cancel();
    }
    void setText(const QString&) override {}
    void showProgress() override {}

private:
    TPGPrinter& m_store;
    int m_at;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On a failed open, QVERIFY records the failure but returns only from this helper; the calling
// test goes on.
void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

} // namespace

class TestPageStore : public QObject {
    Q_OBJECT
private slots:
    void statesFollowTheReportLifecycle();
    void withoutPrinterThePagesAreTheFallbackSize();
    void printsEveryPageToAPdfPrinter();
    void printRangeTwoToThreeOfFive();
    void cancelWhilePrintingStopsTheJob();
    void savedReportLoadsBackWithTheSamePages();
    void savedRangeStoresOnlyThosePages();
    void cancelWhileSavingDeletesTheFile();
    void damagedReportFilesAreRefused_data();
    void damagedReportFilesAreRefused();
    void shapesLoadBackButPointCountsBeyondTheirRecordAreRefused();
    void loadingReplacesTheHeldPages();
    void pdfExportKeepsTextsAndLandscape();
    void pdfCommandTurnsAReportFileIntoAPdf();
};

// Idle turns into MakingPages at BeginReport; BeginReport's page plus two NewPage calls make 3
// pages; EndReport gives PagesReady with page 1 current.
void TestPageStore::statesFollowTheReportLifecycle() {
    TPGPrinter store;
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    store.BeginReport();
    QCOMPARE(store.state(), TPGPrinter::State::MakingPages);
    QVERIFY(store.canvas());
    store.NewPage();
    store.NewPage();
    QCOMPARE(store.pageCount(), 3);
    store.EndReport();
    QCOMPARE(store.state(), TPGPrinter::State::PagesReady);
    QCOMPARE(store.currentPage(), 1);
    // With 3 pages, 4 is out of range and the current page stays 1.
    store.SetCurrentPage(4); // beyond the last page: ignored
    QCOMPARE(store.currentPage(), 1);
    store.SetCurrentPage(3);
    QCOMPARE(store.currentPage(), 3);
    store.setPrintRange(2, 3);
    // ClearPages also resets the print range, so lastPrintPage reads 0.
    store.ClearPages();
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    QCOMPARE(store.lastPrintPage(), 0);
    // A run dropped half-way leaves nothing behind.
    store.BeginReport();
    store.NewPage();
    store.ClearPages();
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    QCOMPARE(store.pageCount(), 0);
}

void TestPageStore::withoutPrinterThePagesAreTheFallbackSize() {
    TPGPrinter store;
    // Without a printer the store uses fixed sizes; landscape makes the 1080 the width, as the
    // last check shows.
    QCOMPARE(store.printableWidth(), 748);
    QCOMPARE(store.printableHeight(), 1080);
    QCOMPARE(store.pageWidth(), 785);
    QCOMPARE(store.offsetLeft(), 5);
    QVERIFY(!store.printingPossible());
    store.setOrientation(TPrinterOrientation::poLandscape);
    QCOMPARE(store.printableWidth(), 1080);
}

void TestPageStore::printsEveryPageToAPdfPrinter() {
    test::TempFolder folder;
    const QString pdf = folder.filePath(QStringLiteral("druck.pdf"));
    PdfStore pdfStore(pdf, 3);
    QVERIFY(pdfStore.store.printingPossible());
    // A4 at 96 per inch, less the printer's margins.
    QVERIFY(qAbs(pdfStore.store.pageWidth() - 794) <= 1);
    QVERIFY(pdfStore.store.printableWidth() < pdfStore.store.pageWidth());
    pdfStore.store.PrintPages();
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        QCOMPARE(test::words(pages[p]),
                 QStringLiteral("Seite %1 Kraftstoffverbrauch Ölwechsel").arg(p + 1));
    QCOMPARE(pdfStore.store.state(), TPGPrinter::State::PagesReady);
}

void TestPageStore::printRangeTwoToThreeOfFive() {
    test::TempFolder folder;
    const QString pdf = folder.filePath(QStringLiteral("bereich.pdf"));
    PdfStore pdfStore(pdf, 5);
    // Printing the range 2 to 3 gives exactly two PDF pages and leaves current page 4 unchanged.
    pdfStore.store.SetCurrentPage(4);
    pdfStore.store.setPrintRange(2, 3);
    pdfStore.store.PrintPages();
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("Seite 2")));
    QVERIFY(pages[1].contains(QStringLiteral("Seite 3")));
    QCOMPARE(pdfStore.store.currentPage(), 4);
}

void TestPageStore::cancelWhilePrintingStopsTheJob() {
    test::TempFolder folder;
    const QString pdf = folder.filePath(QStringLiteral("abbruch.pdf"));
    PdfStore pdfStore(pdf, 5);
    pdfStore.store.setShowProgress(true);
    // The factory gives the store a reporter that cancels once the position reaches 2; afterwards
    // no print job may be left running, and the PDF holds fewer than 5 pages.
    pdfStore.store.setProgressFactory(
        [](TPGPrinter& store) { return std::make_unique<CancellingProgress>(store, 2); });
    pdfStore.store.PrintPages();
    QVERIFY(!pdfStore.port.jobRunning());
    QVERIFY(test::pdfPages(pdf).size() < 5);
}

void TestPageStore::savedReportLoadsBackWithTheSamePages() {
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 4);
    const QString file = folder.filePath(QStringLiteral("bericht.PGR"));
    QString error;
    QVERIFY2(original.store.SavePages(file, &error), qPrintable(error));
    const QByteArray data = readAll(file);
    // The header fields are little-endian; the printable height is stored before the printable
    // width, and the page count sits at offset 16.
    QCOMPARE(qFromLittleEndian<quint16>(data.constData()), quint16(1));
    QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 2), quint16(100));
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 4), original.store.printableHeight());
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 8), original.store.printableWidth());
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 12), 96);
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 16), 4);
    QCOMPARE(int(data[112]), 1);
    const double saved = qFromLittleEndian<double>(data.constData() + 104);
    // The save time is stored as a day count; 0.01 of a day is 864 seconds, so the file must have
    // been written within about 14 minutes of now.
    QVERIFY(qAbs(saved - reportfile::toDayCount(QDateTime::currentDateTime())) < 0.01);
    // The first page starts right after the header, and its offset says so.
    const qsizetype end = reportfile::pictureEnd(data, reportfile::headerSize);
    QVERIFY(end > reportfile::headerSize);
    QCOMPARE(qFromLittleEndian<quint32>(data.constData() + end), quint32(reportfile::headerSize));

    TPGPrinter loaded;
    loaded.setShowProgress(false);
    QVERIFY2(loaded.LoadPages(file, &error), qPrintable(error));
    QCOMPARE(loaded.state(), TPGPrinter::State::PagesReady);
    QCOMPARE(loaded.pageCount(), 4);
    QCOMPARE(loaded.printableWidth(), original.store.printableWidth());
    // A loaded store takes its page width as the saved printable width times 1.1, rounded; a
    // printable width of 700 would give 770.
    QCOMPARE(loaded.pageWidth(), qRound(original.store.printableWidth() * 1.1));

    const QString before = folder.filePath(QStringLiteral("vorher.pdf"));
    const QString after = folder.filePath(QStringLiteral("nachher.pdf"));
    // The PDF text of the original and of the loaded copy has to match page for page.
    QVERIFY(original.store.exportPdf(before));
    QVERIFY(loaded.exportPdf(after));
    const QStringList beforePages = test::pdfPages(before);
    QCOMPARE(beforePages.size(), 4);
    QCOMPARE(test::pdfPages(after), beforePages);
}

void TestPageStore::savedRangeStoresOnlyThosePages() {
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 5);
    original.store.setPrintRange(2, 3);
    const QString file = folder.filePath(QStringLiteral("teil.PGR"));
    QVERIFY(original.store.SavePages(file));
    // Only the range 2 to 3 is saved, so the header's count is 2 and the loaded copy holds pages 2
    // and 3.
    QCOMPARE(qFromLittleEndian<qint32>(readAll(file).constData() + 16), 2);
    TPGPrinter loaded;
    QVERIFY(loaded.LoadPages(file));
    QCOMPARE(loaded.pageCount(), 2);
    const QString pdf = folder.filePath(QStringLiteral("teil.pdf"));
    QVERIFY(loaded.exportPdf(pdf));
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("Seite 2")));
    QVERIFY(pages[1].contains(QStringLiteral("Seite 3")));
}

void TestPageStore::cancelWhileSavingDeletesTheFile() {
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 5);
    original.store.setShowProgress(true);
    original.store.setProgressFactory(
        [](TPGPrinter& store) { return std::make_unique<CancellingProgress>(store, 3); });
    const QString file = folder.filePath(QStringLiteral("abbruch.PGR"));
    // The error starts as "x" so the test can see that a cancel clears it: a cancelled save
    // returns false with no message and removes the partly written file.
    QString error = QStringLiteral("x");
    QVERIFY(!original.store.SavePages(file, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(file));
}

// Every damaged row comes from one good three-page file; reason is a piece of text the load error
// has to contain.
void TestPageStore::damagedReportFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 3);
    const QString file = folder.filePath(QStringLiteral("gut.PGR"));
    QVERIFY(original.store.SavePages(file));
    const QByteArray good = readAll(file);
    const qsizetype firstEnd = reportfile::pictureEnd(good, reportfile::headerSize);
    QVERIFY(firstEnd > 0);

    QByteArray tooMany = good;
    // The header claims 4 pages while 3 are held.
    qToLittleEndian<qint32>(4, tooMany.data() + 16);
    QByteArray hugeCount = good;
    qToLittleEndian<qint32>(0x7fffffff, hugeCount.data() + 16);
    QByteArray noPages = good;
    qToLittleEndian<qint32>(0, noPages.data() + 16);
    QByteArray wrongOffset = good;
    // Damages the start offset written after the first page's picture.
    qToLittleEndian<quint32>(12345, wrongOffset.data() + firstEnd);
    QByteArray garbage = good;
    // Overwrites the middle of the first page, from 40 bytes after its start to 10 bytes before
    // its end, with bytes taken from i * 7.
    for (qsizetype i = reportfile::headerSize + 40; i < firstEnd - 10; ++i)
        garbage[i] = char(i * 7);
    QByteArray badMagic = good;
    // Replaces the first byte of the first page.
    badMagic[reportfile::headerSize] = 'X';
    QByteArray badSize = good;
    // A printable width of -5.
    qToLittleEndian<qint32>(-5, badSize.data() + 8);
    QByteArray hugeLength = good;
    // The first record after the begin record claims a length far beyond the file.
    const qsizetype firstRecord = reportfile::headerSize + 10 + 2 + 16 + 4;
    hugeLength[firstRecord + 1] = char(255);
    qToBigEndian<quint32>(0x7ffffff0, hugeLength.data() + firstRecord + 2);

    QByteArray tooManyRecords = good;
    // The begin record counts the page's records; the player reads that many.
    qToBigEndian<quint32>(0x0a22a4e6, tooManyRecords.data() + firstRecord - 4);

    QTest::newRow("zero-length") << QByteArray() << "kürzer";
    QTest::newRow("truncated header") << good.left(200) << "kürzer";
    QTest::newRow("not a report file") << QByteArray(400, 'a') << "keine Berichtsdatei";
    QTest::newRow("page count too high") << tooMany << "nicht";
    QTest::newRow("page count absurd") << hugeCount << "Seiten";
    QTest::newRow("no pages") << noPages << "Seiten";
    QTest::newRow("page size invalid") << badSize << "Seitengröße";
    QTest::newRow("wrong offset") << wrongOffset << "Verweis";
    QTest::newRow("garbage page data") << garbage << "Seite 1";
    QTest::newRow("not a picture") << badMagic << "Seite 1";
    QTest::newRow("record length beyond the file") << hugeLength << "Seite 1";
    QTest::newRow("more records counted than held") << tooManyRecords << "Seite 1";
    // Cutting 30 bytes off the end damages the third page, so the error must name "Seite 3".
    QTest::newRow("truncated last page") << good.left(good.size() - 30) << "Seite 3";
    QTest::newRow("data after the last page") << good + QByteArray("rest") << "weitere Daten";
}

// A failed load has to name the reason and the file and leave a fresh store Idle with no pages.
void TestPageStore::damagedReportFilesAreRefused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    test::TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("kaputt.PGR"));
    writeAll(file, content);
    TPGPrinter store;
    store.setShowProgress(false);
    QString error;
    QVERIFY(!store.LoadPages(file, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("kaputt.PGR")));
    QCOMPARE(store.state(), TPGPrinter::State::Idle);
    QCOMPARE(store.pageCount(), 0);
}

// Polygons and paths begin with a count the picture player reserves room
// for; the loader must take sound ones and refuse one claiming more points
// than its record holds, even with the page's checksum set right.
void TestPageStore::shapesLoadBackButPointCountsBeyondTheirRecordAreRefused() {
    test::TempFolder folder;
    TPGPrinter store;
    store.setShowProgress(false);
    store.BeginReport();
    QPainter& canvas = *store.canvas();
    canvas.setBrush(Qt::gray);
    // The path serves both as a clip path and as a drawn path, so the file holds polygon, polyline
    // and path records together.
    canvas.drawPolygon(QPolygon({QPoint(10, 10), QPoint(90, 20), QPoint(40, 80)}));
    canvas.drawPolyline(QPolygon({QPoint(100, 10), QPoint(150, 60), QPoint(200, 10)}));
    QPainterPath path;
    path.addRect(220, 10, 60, 40);
    path.lineTo(300, 90);
    canvas.setClipPath(path);
    canvas.drawPath(path);
    store.EndReport();
    const QString file = folder.filePath(QStringLiteral("formen.PGR"));
    QVERIFY(store.SavePages(file));

    // Draws page 1 into a white 400×300 image; the loaded pages have to give pixel for pixel the
    // same image as the store that made them.
    auto rendered = [](TPGPrinter& pages) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        pages.drawPage(painter, 1, QRectF(0, 0, 400, 300));
        return image;
    };
    TPGPrinter loaded;
    loaded.setShowProgress(false);
    QString error;
    QVERIFY2(loaded.LoadPages(file, &error), qPrintable(error));
    QCOMPARE(rendered(loaded), rendered(store));

    QByteArray data = readAll(file);
    QByteArray pathCount(4, '\0');
    qToBigEndian<qint32>(path.elementCount(), pathCount.data());
    qsizetype at = -1;
    // Looks for the path's element count in the same way as in tst_pagerecords, taking the first
    // match whose byte two places before is 25.
    for (qsizetype i = data.indexOf(pathCount); i > 2 && at < 0; i = data.indexOf(pathCount, i + 1))
        if (quint8(data[i - 2]) == 25)
            at = i;
    QVERIFY(at > 0);
    // Claims int32-max points for the path, far more than its record holds.
    qToBigEndian<qint32>(0x7fffffff, data.data() + at);
    // Same checksum as in tst_pagerecords: CRC-16 from page byte 6 up to the last four bytes of
    // the file, written big-endian at page byte 4, so only the inflated count can cause the
    // refusal.
    const qsizetype page = reportfile::headerSize;
    const qsizetype end = data.size() - 4;
    qToBigEndian<quint16>(qChecksum(QByteArrayView(data.constData() + page + 6, end - page - 6)),
                          data.data() + page + 4);
    const QString damaged = folder.filePath(QStringLiteral("kaputt.PGR"));
    writeAll(damaged, data);
    QVERIFY(!loaded.LoadPages(damaged, &error));
    QVERIFY2(error.contains(QStringLiteral("Seite 1")), qPrintable(error));
    QCOMPARE(loaded.pageCount(), 1); // the pages held before stay
}

void TestPageStore::loadingReplacesTheHeldPages() {
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 2);
    const QString file = folder.filePath(QStringLiteral("zwei.PGR"));
    QVERIFY(original.store.SavePages(file));
    // Replaces the two saved pages with five freshly drawn ones before the loads below.
    original.makePages(5);
    QCOMPARE(original.store.pageCount(), 5);
    // A damaged file leaves the pages held before as they were.
    const QString damaged = folder.filePath(QStringLiteral("kaputt.PGR"));
    writeAll(damaged, readAll(file).left(500));
    QString error;
    QVERIFY(!original.store.LoadPages(damaged, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(original.store.state(), TPGPrinter::State::PagesReady);
    QCOMPARE(original.store.pageCount(), 5);
    // A sound file replaces the five pages held with its two.
    QVERIFY(original.store.LoadPages(file));
    QCOMPARE(original.store.pageCount(), 2);
}

void TestPageStore::pdfExportKeepsTextsAndLandscape() {
    test::TempFolder folder;
    // Created with no pages so the orientation can be set before makePages draws anything.
    PdfStore wide(folder.filePath(QStringLiteral("a.pdf")), 0);
    wide.store.setOrientation(TPrinterOrientation::poLandscape);
    wide.makePages(2);
    QVERIFY(wide.store.printableWidth() > wide.store.printableHeight());
    const QString pdf = folder.filePath(QStringLiteral("quer.pdf"));
    QString error;
    QVERIFY2(wide.store.exportPdf(pdf, &error), qPrintable(error));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape is 297 × 210 mm, which is 841.89 × 595 points; pdfinfo may print it either way.
    QVERIFY2(text.contains(QStringLiteral("842 x 595")) ||
                 text.contains(QStringLiteral("841.89 x 595")),
             qPrintable(text));
    // pdfinfo pads the "Pages:" label with spaces, and the check expects exactly this padding.
    QVERIFY(text.contains(QStringLiteral("Pages:           2")));
    QCOMPARE(test::words(test::pdfPages(pdf).value(1)),
             QStringLiteral("Seite 2 Kraftstoffverbrauch Ölwechsel"));
}

void TestPageStore::pdfCommandTurnsAReportFileIntoAPdf() {
    test::TempFolder folder;
    PdfStore original(folder.filePath(QStringLiteral("a.pdf")), 3);
    const QString file = folder.filePath(QStringLiteral("bericht.PGR"));
    QVERIFY(original.store.SavePages(file));
    const QString pdf = folder.filePath(QStringLiteral("bericht.pdf"));
    QProcess program;
    // QV_PROGRAM_PATH has to be defined at build time; the "pdf" command reads a report file and
    // writes a PDF.
    program.start(QStringLiteral(QV_PROGRAM_PATH), {QStringLiteral("pdf"), file, pdf});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(test::words(pages[1]), QStringLiteral("Seite 2 Kraftstoffverbrauch Ölwechsel"));

    // A damaged file: exit status 1, a message, no PDF.
    const QString damaged = folder.filePath(QStringLiteral("kaputt.PGR"));
    // A file cut to 1000 bytes has to make the command exit with status 1, write "beschädigt" to
    // standard error and create no PDF.
    writeAll(damaged, readAll(file).left(1000));
    const QString none = folder.filePath(QStringLiteral("keins.pdf"));
    program.start(QStringLiteral(QV_PROGRAM_PATH), {QStringLiteral("pdf"), damaged, none});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(
        QString::fromUtf8(program.readAllStandardError()).contains(QStringLiteral("beschädigt")));
    QVERIFY(!QFile::exists(none));
}

QTEST_MAIN(TestPageStore)
#include "tst_pagestore.moc"
