// Peak memory of a grid over all refuellings, scrolled from the first row to
// the last:  bench_grid_memory FLEET_FOLDER
#include "store/DataSetModel.h"
#include "store/Table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[]) {
    // Forces the offscreen platform, overriding any one set, so the grid paints without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_grid_memory FLEET_FOLDER\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    qv::Table fuel(QDir(QString::fromLocal8Bit(argv[1])).absolutePath(),
                   QStringLiteral("Tanken.db"));
    fuel.open();
    qv::DataSetModel model;
    model.setDataSet(&fuel);
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(1000, 700);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    // Seconds from opening the table to the first shown view.
    const double opened = timer.elapsed() / 1000.0;
    // Page by page through the whole grid, painting each page.
    QScrollBar* bar = view.verticalScrollBar();
    int pages = 0;
    const int step = std::max(1, bar->pageStep());
    // Jumps fifty pages at a time and paints each stop; the last page is painted after the loop.
    for (int value = 0; value <= bar->maximum(); value += step * 50) {
        bar->setValue(value);
        view.viewport()->repaint();
        ++pages;
    }
    bar->setValue(bar->maximum());
    view.viewport()->repaint();
    rusage usage{};
    // ru_maxrss is the peak resident size, which Linux gives in kilobytes; dividing by 1024 gives
    // MB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("grid over %d refuellings: opened in %.2f s, %d pages painted, peak memory "
                "%.1f MB (target < 150 MB)\n",
                fuel.recordCount(), opened, pages, usage.ru_maxrss / 1024.0);
    return 0;
}
