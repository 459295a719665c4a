/*
 * Timing helpers for the benchmarks: timeMs measures one run with QElapsedTimer, and medianMs
 * repeats it and reduces the runs to their median.
 */
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace qv::bench {

// Takes the vector by value so sorting leaves the caller's list untouched; empty gives 0, an even
// count the mean of the middle two, e.g. {4,1,3,2} gives 2.5.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Wall time of one run of `work`, in milliseconds.
inline double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timeMs(work));
    return median(times);
}

} // namespace qv::bench
