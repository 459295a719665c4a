#pragma once

// The sqlite3 command-line tool, the side-by-side figure of the benchmarks.
#include "BenchTiming.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <functional>
#include <vector>

namespace qv::bench {

// The median wall time of `runs` runs of `sqlite3 args...` in milliseconds,
// -1 when the tool is not installed. `before` runs ahead of each run, untimed;
// the output of the last run goes to `output` (null: it is discarded).
inline double sqliteToolMs(int runs, const QStringList& args,
                           const std::function<void()>& before = {}, QString* output = nullptr) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return -1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QProcess p;
        if (!output)
            p.setStandardOutputFile(QProcess::nullDevice());
        times.push_back(timeMs([&] {
            p.start(tool, args);
            p.waitForFinished(-1);
        }));
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return median(times);
}

} // namespace qv::bench
