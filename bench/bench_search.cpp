// The part-of-text search of the search dialog over a big fleet, from the
// search text to the result shown as the vehicle list, side by side with the
// sqlite3 tool doing the same CREATE TABLE ... AS SELECT:
//   bench_search FLEET_FOLDER [RUNS] [TEXT]
// The fleet comes from bench_make_fleet FLEET_FOLDER 100000.
#include "BenchTiming.h"
#include "SqliteTool.h"
#include "search/SearchSql.h"
#include "store/BatchMove.h"
#include "store/DataSetModel.h"
#include "store/Query.h"
#include "store/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv;
using qv::bench::median;
using qv::bench::medianMs;
using qv::bench::timeMs;

namespace {

// The search dialog's step: the query and the copy into Ergebnis.db.
void searchIntoErgebnis(const QString& fleet, const QString& text) {
    Query query;
    query.setFolder(fleet);
    query.setSql(searchSql(QStringLiteral("Master.db"), QStringLiteral("Kennzeichen"), text, true));
    query.open();
    BatchMove::copy(query, fleet, QStringLiteral("Ergebnis.db"));
}

// The main window's step: the list opens Ergebnis.db and paints its first rows.
int showAsList(const QString& fleet, QTableView& view) {
    Table list(fleet, QStringLiteral("Ergebnis.db"));
    list.open();
    DataSetModel model;
    model.setDataSet(&list);
    view.setModel(&model);
    view.grab(); // paints the visible rows, reading them
    const int rows = list.recordCount();
    view.setModel(nullptr);
    return rows;
}

double sqliteMs(const QString& fleet, const QString& text, const QString& scratch) {
    const QString target = QDir(scratch).filePath(QStringLiteral("Ergebnis.db"));
    const QString sql =
        QStringLiteral("ATTACH '%1' AS m; CREATE TABLE Ergebnis AS SELECT * FROM m.Master "
                       "WHERE Kennzeichen LIKE '%%2%'")
            .arg(QDir(fleet).filePath(QStringLiteral("Master.db")), text);
    return qv::bench::sqliteToolMs(1, {target, sql}, [&] { QFile::remove(target); });
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search FLEET_FOLDER [RUNS] [TEXT]\n");
        return 2;
    }
    const QString fleet = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QString text = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("12");
    QTemporaryDir scratch;

    QTableView view;
    view.resize(900, 600);
    int rows = 0;
    std::vector<double> search, show, total, theirs;
    searchIntoErgebnis(fleet, text); // warm the file cache for both sides
    for (int i = 0; i < runs; ++i) {
        const double s = timeMs([&] { searchIntoErgebnis(fleet, text); });
        const double l = timeMs([&] { rows = showAsList(fleet, view); });
        search.push_back(s);
        show.push_back(l);
        total.push_back(s + l);
        theirs.push_back(sqliteMs(fleet, text, scratch.path()));
    }
    Table master(fleet, QStringLiteral("Master.db"));
    master.open();
    std::printf("part-of-text search for \"%s\" over %d vehicles: %d rows, median of %d runs\n",
                qPrintable(text), master.recordCount(), rows, runs);
    std::printf("  query and copy into Ergebnis.db   %8.1f ms\n", median(search));
    std::printf("  open and paint as the list        %8.1f ms\n", median(show));
    std::printf("  total                             %8.1f ms   target < 500 ms\n", median(total));
    const double tool = median(theirs);
    if (tool > 0)
        std::printf("  sqlite3 CREATE TABLE ... AS SELECT %7.1f ms   ratio %.2f (target <= 1.5)\n",
                    tool, median(total) / tool);
    return 0;
}
