// The start-up reminder pass over a long appointments table, side by side:
// reading only the appointments of this month and the next (what the main
// window does) against walking every appointment through the table object.
//   bench_duedates [--benchmark_filter=...]
#include "main/DueDates.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/Schema.h"
#include "store/Table.h"
#include "store/TableFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

const QDate Today(1999, 3, 10);

// `count` appointments spread over 1000 plates and two years around today.
void makeAppointments(const QString& folder, int count) {
    schema::createTables(folder);
    Connection c(tablefiles::locate(folder, QStringLiteral("Termine.DB")));
    Transaction t(c);
    Statement insert = c.prepare(
        QStringLiteral("INSERT INTO Termine (Fahrzeug, Datum, Art) VALUES (?, ?, 'Inspektion')"));
    const QDate start = Today.addYears(-1);
    for (int i = 0; i < count; ++i) {
        insert.bindText(1, QStringLiteral("B-QV %1").arg(i % 1000));
        insert.bindText(2, start.addDays((i * 7) % 730).toString(Qt::ISODate));
        insert.run();
    }
    t.commit();
}

void twoMonthsQuery(benchmark::State& state) {
    QTemporaryDir dir;
    makeAppointments(dir.path(), int(state.range(0)));
    for (auto _ : state) {
        Query due;
        due.setFolder(dir.path());
        due.setSql(dueAppointmentsSql(Today));
        due.open();
        DueDateReport report;
        scanAppointments(due, Today, {}, report);
        benchmark::DoNotOptimize(report.thisMonth.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void everyAppointmentWalked(benchmark::State& state) {
    QTemporaryDir dir;
    makeAppointments(dir.path(), int(state.range(0)));
    Table appointments(dir.path(), QStringLiteral("Termine.DB"));
    appointments.setIndexFieldNames({QStringLiteral("Fahrzeug")});
    appointments.open();
    for (auto _ : state) {
        DueDateReport report;
        scanAppointments(appointments, Today, {}, report);
        benchmark::DoNotOptimize(report.thisMonth.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(twoMonthsQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(everyAppointmentWalked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
