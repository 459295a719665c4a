// The report engine against ReportLab: a list of refuelling rows rendered
// from a query object to PDF, and report files of 1,000 pages saved and
// loaded. Driven by report_vs_reportlab.sh:
//   bench_report_pdf make FOLDER N      a data folder with N refuelling rows
//   bench_report_pdf list FOLDER OUT    the list report as PDF, time and peak memory
//   bench_report_pdf files FOLDER       save and load a 1,000-page report file
#include "BenchTiming.h"

#include "reports/ReportForm.h"
#include "reports/widgets/SystemPrinterPort.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/Query.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

using namespace qv;

namespace {

// Peak resident memory in MB from the VmHWM line of /proc/self/status, given in kB; 0 when the
// file cannot be read or has no such line.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

int makeData(const QString& folder, int rows) {
    QDir().mkpath(folder);
    // Removing the old file lets createTable start from an empty table on every run.
    QFile::remove(QDir(folder).filePath(QStringLiteral("Tanken.db")));
    // Dereferences the schema lookup directly, so the table name must be known to the schema.
    TableDef def = *schema::find(QStringLiteral("Tanken.db"));
    schema::createTable(folder, def);
    Connection c(QDir(folder).filePath(QStringLiteral("Tanken.db")));
    // One transaction around all inserts.
    c.exec(QStringLiteral("BEGIN"));
    Statement st =
        c.prepare(QStringLiteral("INSERT INTO Tanken (Kennzeichen, Fahrer, [Km-Stand], Liter, "
                                 "Literpreis, Durchschnitt) VALUES (?, ?, ?, ?, ?, ?)"));
    const QStringList drivers = {QStringLiteral("Müller, Jürgen"), QStringLiteral("Öztürk, Mehmet"),
                                 QStringLiteral("Schäfer, Anna"), QStringLiteral("Weiß, Peter")};
    for (int i = 0; i < rows; ++i) {
        // Plates repeat every 997 rows.
        st.bindText(1, QStringLiteral("B-QV %1").arg(i % 997));
        st.bindText(2, drivers[i % drivers.size()]);
        st.bind(3, 10000 + i * 7);
        // Litres cycle 30.0 to 69.9 over 400 rows, prices 1.50 to 1.99 over 50 and averages 5.0 to
        // 13.9 over 90.
        st.bind(4, 30.0 + (i % 400) / 10.0);
        st.bind(5, 1.5 + (i % 50) / 100.0);
        st.bind(6, 5.0 + (i % 90) / 10.0);
        st.run();
    }
    c.exec(QStringLiteral("COMMIT"));
    return 0;
}

using Row = ReportForm::ControlRow;

// Every control sits 1 below its band top and is 16 high; kind, text, left, width and alignment
// come from the caller.
Row at(ReportForm::Kind kind, const QString& text, int left, int width, TPGAlignment alignment) {
    Row row;
    row.kind = kind;
    row.text = text;
    row.left = left;
    row.top = 1;
    row.width = width;
    row.height = 16;
    row.alignment = alignment;
    return row;
}

// Six columns: plate, km, litres, price per litre, driver, average.
void buildListForm(ReportForm& form, DataSource* source) {
    using K = ReportForm::Kind;
    const auto L = TPGAlignment::taLeftJustify, R = TPGAlignment::taRightJustify;
    struct Column {
        const char* caption;
        const char* field;
        int left, width;
        TPGAlignment alignment;
    };
    // Left edges and widths keep the columns apart, e.g. Km-Stand spans 140 to 230 and Liter
    // starts at 240.
    const Column columns[] = {{"Kennzeichen", "Kennzeichen", 10, 120, L},
                              {"Km-Stand", "Km-Stand", 140, 90, R},
                              {"Liter", "Liter", 240, 80, R},
                              {"Literpreis", "Literpreis", 330, 90, R},
                              {"Fahrer", "Fahrer", 440, 250, L},
                              {"Durchschnitt", "Durchschnitt", 700, 100, R}};
    QList<Row> captions, fields;
    for (const Column& column : columns) {
        captions << at(K::Label, QString::fromUtf8(column.caption), column.left, column.width,
                       column.alignment);
        fields << at(K::Field, QString::fromUtf8(column.field), column.left, column.width,
                     column.alignment);
    }
    // The page header carries the captions in bold above a bottom line.
    TPGBand* header = form.addBand(TBandType::rbPageHeader, 24);
    header->Font.setBold(true);
    header->Frame.DrawBottom = true;
    for (TPGCustomControl* caption : form.addControls(header, source, captions))
        caption->AutoSize = false;
    // The detail band holds the six field controls bound to the source.
    form.addControls(form.addBand(TBandType::rbDetail, 18), source, fields);
    TPGBand* footer = form.addBand(TBandType::rbPageFooter, 24);
    // The footer holds one system-data control that shows the page number after the label text
    // "Seite ".
    Row page = at(K::SysData, QStringLiteral("Seite "), 0, 100, TPGAlignment::taCenter);
    page.data = TPGSysDataType::pgsPageNumber;
    form.addControls(footer, source, {page})[0]->AlignToBand = true;
}

struct LandscapeA4 {
    // Sets up a PDF-format printer on A4 with 10 mm margins, hands it to the page store and turns
    // progress display off.
    LandscapeA4() {
        port.printer().setOutputFormat(QPrinter::PdfFormat);
        port.printer().setOutputFileName(
            QDir::temp().filePath(QStringLiteral("qv-bench-unused.pdf")));
        port.printer().setPageSize(QPageSize(QPageSize::A4));
        port.printer().setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        store.setPrinterPort(&port);
        store.setShowProgress(false);
    }
    // Declared before store, so the port is built first and destroyed after the store that holds a
    // pointer to it.
    SystemPrinterPort port;
    TPGPrinter store;
};

int renderList(const QString& folder, const QString& pdf) {
    QElapsedTimer timer;
    // Timing starts before the query opens, so total_ms covers query, layout and PDF writing.
    timer.start();
    LandscapeA4 a4;
    Query query;
    query.setFolder(folder);
    query.setSql(
        QStringLiteral("SELECT Kennzeichen, [Km-Stand], Liter, Literpreis, Fahrer, Durchschnitt "
                       "FROM Tanken"));
    query.open();
    DataSource source(&query, nullptr);
    ReportForm form;
    form.report().setStore(a4.store);
    form.report().Source = &source;
    form.report().Orientation = TPrinterOrientation::poLandscape;
    form.report().SQLCompatible = true; // streams the rows: no record count up front
    form.report().ShowProgress = false;
    buildListForm(form, &source);
    QString error;
    // On failure the engine's message goes to stderr and the exit code is 1.
    if (!form.report().exportPdf(pdf, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    std::printf("qv-pendrova list: pages=%d total_ms=%.0f peak_mb=%.1f\n", a4.store.pageCount(),
                double(timer.nsecsElapsed()) / 1e6, peakMegabytes());
    return 0;
}

int reportFiles(const QString& folder) {
    LandscapeA4 a4;
    // Pages are drawn straight onto the store's canvas between BeginReport and EndReport; NewPage
    // comes before every page but the first.
    a4.store.BeginReport();
    for (int page = 1; page <= 1000; ++page) {
        if (page > 1)
            a4.store.NewPage();
        QPainter& painter = *a4.store.canvas();
        painter.setFont(QFont(QStringLiteral("Arial"), 9));
        // Forty lines per page, 18 apart, starting at 40.
        for (int line = 0; line < 40; ++line)
            painter.drawText(20, 40 + line * 18,
                             QStringLiteral("Seite %1 Zeile %2 B-QV %3 Müller, Jürgen 45,20 l")
                                 .arg(page)
                                 .arg(line)
                                 .arg(line * 7));
    }
    a4.store.EndReport();
    const QString file = QDir(folder).filePath(QStringLiteral("tausend.PGR"));
    // Saves the same 1,000 pages three times over the same file and keeps the median time.
    const double saveMs = bench::medianMs(3, [&] { a4.store.SavePages(file); });
    TPGPrinter loaded;
    loaded.setShowProgress(false);
    bool ok = true;
    // LoadPages runs on every pass, and ok stays false once any load fails.
    const double loadMs = bench::medianMs(3, [&] { ok = loaded.LoadPages(file) && ok; });
    std::printf("report file 1000 pages: size_mb=%.1f save_ms=%.0f load_ms=%.0f loaded=%s\n",
                QFileInfo(file).size() / 1048576.0, saveMs, loadMs,
                ok && loaded.pageCount() == 1000 ? "yes" : "NO");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Offscreen platform unless one is already set, so painting works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The exact argument count selects each mode; anything else prints usage and exits with 2.
    if (args.size() == 4 && args[1] == QLatin1String("make"))
        return makeData(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("list"))
        return renderList(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("files"))
        return reportFiles(args[2]);
    std::fprintf(stderr,
                 "Aufruf: bench_report_pdf make ORDNER N | list ORDNER AUS.pdf | files ORDNER\n");
    return 2;
}
