// The spreadsheet figures on the benchmark fleet:
//   bench_sheets FLEET_FOLDER [RUNS]
// - CSV export of every refuelling (1,000,000 rows) by the `export` command's
//   code, side by side with `sqlite3 -csv` writing the same rows to a file;
// - import of a statement of 100,000 refuellings by the `import-tanken`
//   command's code (read, check against the fleet, write), on a fresh copy
//   of the fleet's tables for each run;
// - the data of the fleet chart over all refuellings.
#include "BenchTiming.h"
#include "FleetGenerator.h"

#include "evaluations/ChartData.h"
#include "main/HeadlessSheets.h"
#include "store/Query.h"
#include "store/SheetExport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace qv;
using qv::bench::median;
using qv::bench::medianMs;
using qv::bench::timeMs;

namespace {

constexpr int StatementRows = 100000;

double exportMs(const QString& fleet, const QString& target, int runs, qint64* rows) {
    return medianMs(runs, [&] {
        Query query;
        query.setFolder(fleet);
        query.setSql(QStringLiteral("SELECT * FROM Tanken"));
        query.open();
        *rows = sheetexport::exportQuery(query, target);
    });
}

double sqliteCsvMs(const QString& fleet, const QString& target, int runs) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return -1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(target);
        times.push_back(timeMs([&] {
            p.start(tool, {QStringLiteral("-csv"), QStringLiteral("-header"),
                           QDir(fleet).filePath(QStringLiteral("Tanken.db")),
                           QStringLiteral("SELECT * FROM Tanken")});
            p.waitForFinished(-1);
        }));
    }
    return median(times);
}

// A fuel-card statement: 100,000 refuellings of the fleet's vehicles, each
// above the vehicle's last odometer, German numbers and dates.
void writeStatement(const QString& path, int vehicles) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "Belegdatum;Kennzeichen;Fahrer;Km-Stand;Menge;Betrag\n";
    const QDate start(2027, 1, 1);
    for (int i = 0; i < StatementRows; ++i) {
        const int v = i % vehicles;
        const int round = i / vehicles;
        out << start.addDays(round * 7).toString(QStringLiteral("dd.MM.yyyy")) << ';'
            << qv::bench::plateOf(v) << ";Müller, Jürgen;" << 200000 + round * 650 << ';'
            << QString::number(35 + (i % 200) / 10.0, 'f', 2)
                   .replace(QLatin1Char('.'), QLatin1Char(','))
            << ';'
            << QString::number(60 + (i % 300) / 10.0, 'f', 2)
                   .replace(QLatin1Char('.'), QLatin1Char(','))
            << '\n';
    }
}

void copyTables(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const char* name : {"Master.db", "Tanken.db"}) {
        QFile::remove(QDir(to).filePath(QString::fromLatin1(name)));
        QFile::copy(QDir(from).filePath(QString::fromLatin1(name)),
                    QDir(to).filePath(QString::fromLatin1(name)));
    }
}

double importMs(const QString& fleet, const QString& statement, const QString& work, int runs,
                QString* outcome) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        copyTables(fleet, work);
        QString printed;
        QTextStream out(&printed);
        QTextStream err(&printed);
        int code = 0;
        times.push_back(timeMs([&] { code = runImportCommand({work, statement}, out, err); }));
        out.flush();
        *outcome = printed.trimmed() + QStringLiteral(" (Status %1)").arg(code);
    }
    return median(times);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_sheets FLEET_FOLDER [RUNS]\n");
        return 2;
    }
    const QString fleet = QDir(args[1]).absolutePath();
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir work;

    qint64 rows = 0;
    const double ours = exportMs(fleet, work.filePath(QStringLiteral("tanken.csv")), runs, &rows);
    const double theirs = sqliteCsvMs(fleet, work.filePath(QStringLiteral("sqlite.csv")), runs);
    std::printf("CSV export of %lld refuellings: %.0f ms; sqlite3 -csv: %.0f ms; ratio %.2f "
                "(target at most 1.5)\n",
                rows, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
    std::printf("  file sizes: %lld bytes (ours), %lld bytes (sqlite3)\n",
                QFileInfo(work.filePath(QStringLiteral("tanken.csv"))).size(),
                QFileInfo(work.filePath(QStringLiteral("sqlite.csv"))).size());

    Query count;
    count.setFolder(fleet);
    count.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM Master"));
    count.open();
    const int vehicles = count.storedValueAt(0, 0).toInt();
    const QString statement = work.filePath(QStringLiteral("abrechnung.csv"));
    writeStatement(statement, vehicles);
    QString outcome;
    const double imported =
        importMs(fleet, statement, work.filePath(QStringLiteral("import")), runs, &outcome);
    std::printf("Import of %d statement rows into a fleet of %d vehicles: %.0f ms (target under "
                "3000 ms): %s\n",
                StatementRows, vehicles, imported, qPrintable(outcome));

    int shown = 0;
    const double chart = medianMs(runs, [&] { shown = int(charts::fleet(fleet, {}).size()); });
    std::printf("Fleet chart data over every refuelling: %.0f ms for %d vehicles (target under "
                "300 ms)\n",
                chart, shown);
    return 0;
}
