// The table engine on the benchmark fleet, side by side with the sqlite3 tool:
//   bench_engine FLEET_FOLDER [RUNS]
// Prints the median of each operation, the sqlite3 figure for the same SQL
// and the ratio.
#include "BenchTiming.h"
#include "SqliteTool.h"
#include "store/BatchMove.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv;
using qv::bench::median;
using qv::bench::medianMs;
using qv::bench::sqliteToolMs;
using qv::bench::timeMs;

namespace {

void row(const char* what, double ours, double theirs, const char* unit, double scale,
         const char* target) {
    if (theirs > 0)
        std::printf("%-46s %10.2f %s %10.2f %s %7.2f   %s\n", what, ours / scale, unit,
                    theirs / scale, unit, ours / theirs, target);
    else
        std::printf("%-46s %10.2f %s %13s %7s   %s\n", what, ours / scale, unit, "-", "-", target);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_engine FLEET_FOLDER [RUNS]\n");
        return 2;
    }
    const QString fleet = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::printf("%-46s %13s %13s %7s   %s\n", "operation", "ours", "sqlite3", "ratio", "target");

    // 1. Following the vehicle table with six linked detail tables.
    {
        Table master(fleet, QStringLiteral("Master.db"));
        master.open();
        struct Link {
            const char* table;
            QStringList index, masterFields;
        };
        const Link links[] = {
            {"Termine.DB", {"Fahrzeug"}, {"Kennzeichen"}},
            {"Steuer.db", {"Kennzeichen"}, {"Kennzeichen"}},
            {"Fahrtenbuch.db", {"Fahrzeug"}, {"Kennzeichen"}},
            {"Tanken.db", {"Kennzeichen"}, {"Kennzeichen"}},
            {"Reparatur.db", {"Kennzeichen"}, {"Kennzeichen"}},
            {"Kasse.db", {"Nummer", "Fahrzeug"}, {"Index", "Kennzeichen"}},
        };
        std::vector<std::unique_ptr<Table>> details;
        for (const Link& l : links) {
            auto t = std::make_unique<Table>(fleet, QString::fromLatin1(l.table));
            t->setIndexFieldNames(l.index);
            t->open();
            t->setMasterLink(&master, l.masterFields);
            details.push_back(std::move(t));
        }
        std::vector<double> times;
        int rowsSeen = 0;
        for (int i = 0; i < 2000; ++i) {
            times.push_back(timeMs([&] {
                master.moveTo((i * 7919) % master.recordCount());
                for (auto& d : details)
                    rowsSeen += d->recordCount() > 0 ? 1 : 0;
            }));
        }
        row("follow to another vehicle, 6 details", median(times), -1, "ms", 1, "< 2 ms");
    }

    // 2. The fuel query over all refuellings, read and summed.
    {
        double sum = 0;
        int count = 0;
        const double ours = medianMs(runs, [&] {
            Query q;
            q.setFolder(fleet);
            q.setSql(QStringLiteral("SELECT * FROM Tanken "));
            q.open();
            sum = 0;
            count = 0;
            for (q.first(); !q.eof(); q.next()) {
                sum += q.asFloat(QStringLiteral("Durchschnitt"));
                ++count;
            }
        });
        const double theirs = sqliteToolMs(runs, {QDir(fleet).filePath(QStringLiteral("Tanken.db")),
                                                  QStringLiteral("SELECT * FROM Tanken")});
        char what[80];
        std::snprintf(what, sizeof what, "fuel query, %d rows read and summed", count);
        row(what, ours, theirs, "s ", 1000, "ratio <= 1.3");
    }

    // 3. Copy mode of all vehicles ordered by plate into Ergebnis.db.
    {
        QTemporaryDir scratch;
        const double ours = medianMs(runs, [&] {
            Query q;
            q.setFolder(fleet);
            q.setSql(QStringLiteral("SELECT * FROM Master.db ORDER BY Kennzeichen ASC"));
            q.open();
            BatchMove::copy(q, fleet, QStringLiteral("Ergebnis.db"));
        });
        const QString target = QDir(scratch.path()).filePath(QStringLiteral("Ergebnis.db"));
        auto sqliteCopy = [&](const QString& order) {
            return sqliteToolMs(
                runs,
                {target, QStringLiteral("ATTACH '%1' AS m; CREATE TABLE Ergebnis AS "
                                        "SELECT * FROM m.Master ORDER BY %2")
                             .arg(QDir(fleet).filePath(QStringLiteral("Master.db")), order)},
                [&] { QFile::remove(target); });
        };
        // The same SQL: sqlite3 reads the plates in the order of their index
        // and sorts nothing, while the program sorts by German rules. With a
        // case-blind order sqlite3 has to sort, too.
        row("copy vehicles ordered by plate to Ergebnis.db", ours,
            sqliteCopy(QStringLiteral("Kennzeichen ASC")), "ms", 1, "ratio <= 1.3");
        row("  the same, sqlite3 sorting case-blind", ours,
            sqliteCopy(QStringLiteral("Kennzeichen COLLATE NOCASE ASC")), "ms", 1, "");
    }
    return 0;
}
