// The spreadsheet figures on the benchmark fleet:
//   bench_sheets FLEET_FOLDER [RUNS [export|import|chart]]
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
#include <sys/resource.h>

using namespace qv;
using qv::bench::median;
using qv::bench::timeMs;

namespace {

constexpr int StatementRows = 100000;

// Processor time of this process and of its finished children, in ms: on a
// machine shared with other work it tells more than the wall time.
double cpuMs() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) {
        return t.tv_sec * 1000.0 + t.tv_usec / 1000.0;
    };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

// The median processor time of the runs timed by `timed` (which returns the
// wall time of one run and is called `runs` times).
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};
Timing measure(int runs, const std::function<double()>& timed) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        const double before = cpuMs();
        walls.push_back(timed());
        cpus.push_back(cpuMs() - before);
    }
    return {median(walls), median(cpus)};
}

Timing exportMs(const QString& fleet, const QString& target, int runs, qint64* rows) {
    return measure(runs, [&] {
        return timeMs([&] {
            Query query;
            query.setFolder(fleet);
            query.setSql(QStringLiteral("SELECT * FROM Tanken"));
            query.open();
            *rows = sheetexport::exportQuery(query, target);
        });
    });
}

Timing sqliteCsvMs(const QString& fleet, const QString& target, int runs) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return {-1, -1};
    return measure(runs, [&] {
        QProcess p;
        p.setStandardOutputFile(target);
        return timeMs([&] {
            p.start(tool, {QStringLiteral("-csv"), QStringLiteral("-header"),
                           QDir(fleet).filePath(QStringLiteral("Tanken.db")),
                           QStringLiteral("SELECT * FROM Tanken")});
            p.waitForFinished(-1);
        });
    });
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

Timing importMs(const QString& fleet, const QString& statement, const QString& work, int runs,
                QString* outcome) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        copyTables(fleet, work); // not timed
        QString printed;
        QTextStream out(&printed);
        QTextStream err(&printed);
        int code = 0;
        const double before = cpuMs();
        walls.push_back(timeMs([&] { code = runImportCommand({work, statement}, out, err); }));
        cpus.push_back(cpuMs() - before);
        out.flush();
        *outcome = printed.trimmed() + QStringLiteral(" (Status %1)").arg(code);
    }
    return {median(walls), median(cpus)};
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
    const QString only = args.value(3);
    auto wanted = [&](const char* part) {
        return only.isEmpty() || only == QLatin1String(part);
    };
    QTemporaryDir work;

    if (wanted("export")) {
        qint64 rows = 0;
        const Timing ours =
            exportMs(fleet, work.filePath(QStringLiteral("tanken.csv")), runs, &rows);
        const Timing theirs = sqliteCsvMs(fleet, work.filePath(QStringLiteral("sqlite.csv")), runs);
        std::printf(
            "CSV export of %lld refuellings: %.0f ms (processor %.0f ms); sqlite3 -csv: %.0f ms "
            "(processor %.0f ms); ratio %.2f, by processor time %.2f (target at most 1.5)\n",
            rows, ours.wallMs, ours.cpuMs, theirs.wallMs, theirs.cpuMs,
            theirs.wallMs > 0 ? ours.wallMs / theirs.wallMs : 0.0,
            theirs.cpuMs > 0 ? ours.cpuMs / theirs.cpuMs : 0.0);
        std::printf("  file sizes: %lld bytes (ours), %lld bytes (sqlite3)\n",
                    QFileInfo(work.filePath(QStringLiteral("tanken.csv"))).size(),
                    QFileInfo(work.filePath(QStringLiteral("sqlite.csv"))).size());
    }
    if (wanted("import")) {
        Query count;
        count.setFolder(fleet);
        count.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM Master"));
        count.open();
        const int vehicles = count.storedValueAt(0, 0).toInt();
        const QString statement = work.filePath(QStringLiteral("abrechnung.csv"));
        writeStatement(statement, vehicles);
        QString outcome;
        const Timing imported =
            importMs(fleet, statement, work.filePath(QStringLiteral("import")), runs, &outcome);
        std::printf(
            "Import of %d statement rows into a fleet of %d vehicles: %.0f ms (processor %.0f "
            "ms; target under 3000 ms): %s\n",
            StatementRows, vehicles, imported.wallMs, imported.cpuMs, qPrintable(outcome));
    }
    if (wanted("chart")) {
        int shown = 0;
        const Timing chart = measure(
            runs, [&] { return timeMs([&] { shown = int(charts::fleet(fleet, {}).size()); }); });
        std::printf("Fleet chart data over every refuelling: %.0f ms (processor %.0f ms) for %d "
                    "vehicles (target under 300 ms)\n",
                    chart.wallMs, chart.cpuMs, shown);
    }
    return 0;
}
