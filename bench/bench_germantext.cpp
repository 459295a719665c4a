// German LIKE and collation against SQLite's built-in LIKE and BINARY order,
// on 100,000 generated plates like "B-XY 1234". Prints the ratios at the end;
// the part-of-text search should stay within 1.5x of the built-in LIKE.

#include "store/GermanText.h"

#include <cstdio>

#ifdef QV_HAVE_GOOGLE_BENCHMARK

#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>

namespace {

// Rows generated into each of the two in-memory databases.
constexpr int kPlates = 100000;

std::string makePlate(std::mt19937& random) {
    // Two of the city codes carry umlauts, so the German functions also see non-ASCII text.
    static const char* const cities[] = {"B", "HH", "M", "K", "F", "S", "DO", "MÜ", "HB", "LÖ"};
    std::uniform_int_distribution<int> city(0, 9), letter(0, 25), digits(1, 4), digit(0, 9);
    std::string plate = cities[city(random)];
    plate += '-';
    plate += char('A' + letter(random));
    plate += char('A' + letter(random));
    plate += ' ';
    const int n = digits(random);
    for (int i = 0; i < n; ++i)
        plate += char('0' + (i == 0 ? 1 + digit(random) % 9 : digit(random)));
    return plate;
}

// One connection per variant: registering our like() replaces the built-in.
sqlite3* openPlates(bool german) {
    sqlite3* db = nullptr;
    // Each variant gets its own in-memory database; the German one registers its functions before
    // the table is filled.
    sqlite3_open(":memory:", &db);
    if (german)
        qv::registerGermanTextFunctions(db);
    // BEGIN opens one transaction around all inserts; it is committed after the loop.
    sqlite3_exec(db, "CREATE TABLE Master(Kennzeichen TEXT(15)); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Master VALUES (?)", -1, &insert, nullptr);
    // Fixed seed: both databases hold the same plates in the same order, so their results are
    // comparable.
    std::mt19937 random(1999);
    for (int i = 0; i < kPlates; ++i) {
        const std::string plate = makePlate(random);
        // SQLITE_TRANSIENT makes SQLite copy the text, since plate goes out of scope at the end of
        // each iteration.
        sqlite3_bind_text(insert, 1, plate.c_str(), int(plate.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // The reset lets the same prepared insert run again with the next binding.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

sqlite3* platesDb(bool german) {
    // Function-local statics: each database is built once, on first use, and runBench fetches it
    // before the timed loop, so building stays out of the measurement.
    static sqlite3* builtin = openPlates(false);
    static sqlite3* ours = openPlates(true);
    return german ? ours : builtin;
}

// Steps through the whole result; returns the number of rows.
long runQuery(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare prints SQLite's message and reports -1 rows.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    long rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(stmt);
    return rows;
}

void runBench(benchmark::State& state, bool german, const char* sql) {
    sqlite3* db = platesDb(german);
    long rows = 0;
    for (auto _ : state) {
        rows = runQuery(db, sql);
        benchmark::DoNotOptimize(rows);
    }
    // Row count of the last run, shown as a counter so the variants' results can be compared.
    state.counters["rows"] = double(rows);
}

const char* const kLike = "SELECT Kennzeichen FROM Master WHERE Kennzeichen LIKE '%12%'";
const char* const kOrderBinary = "SELECT Kennzeichen FROM Master ORDER BY Kennzeichen";
const char* const kOrderGerman =
    "SELECT Kennzeichen FROM Master ORDER BY Kennzeichen COLLATE GERMAN";

void BM_LikeBuiltin(benchmark::State& state) {
    runBench(state, false, kLike);
}
void BM_LikeGerman(benchmark::State& state) {
    runBench(state, true, kLike);
}
void BM_OrderBinary(benchmark::State& state) {
    // Uses the German connection too, so both ORDER BY runs share one database and differ only in
    // the collation.
    runBench(state, true, kOrderBinary);
}
void BM_OrderGerman(benchmark::State& state) {
    runBench(state, true, kOrderGerman);
}

BENCHMARK(BM_LikeBuiltin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeGerman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderGerman)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Adjusted real time per benchmark name, filled as the runs are reported.
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Only plain iteration runs are kept, not aggregate rows such as mean or median of
            // repetitions.
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char* label, const std::string& ours, const std::string& theirs) {
        // Prints nothing when either benchmark did not run or the base time is zero, so there is
        // no division by zero.
        if (times.count(ours) && times.count(theirs) && times[theirs] > 0)
            std::printf("%-40s %.2fx\n", label, times[ours] / times[theirs]);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("LIKE '%12%': German / built-in", "BM_LikeGerman", "BM_LikeBuiltin");
    reporter.printRatio("ORDER BY: GERMAN / BINARY", "BM_OrderGerman", "BM_OrderBinary");
    benchmark::Shutdown();
    return 0;
}

#else

// Without Google Benchmark the program only says so and exits with success.
int main() {
    std::printf("bench_germantext needs Google Benchmark (libbenchmark-dev).\n");
    return 0;
}

#endif
