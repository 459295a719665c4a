// Builds the benchmark fleet: bench_make_fleet FOLDER [VEHICLES [REFUELLINGS]]
#include "FleetGenerator.h"

#include "store/EngineError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_make_fleet FOLDER [VEHICLES [REFUELLINGS]]\n");
        return 2;
    }
    qv::bench::FleetSize size;
    // Only vehicles and refuellings can be set here; repairs and cash rows keep their defaults.
    if (args.size() > 2)
        size.vehicles = args[2].toInt();
    if (args.size() > 3)
        size.refuellings = args[3].toInt();
    QElapsedTimer timer;
    timer.start();
    // An engine error while building is printed and turns into exit code 1.
    try {
        qv::bench::makeFleet(args[1], size);
    } catch (const qv::EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The elapsed time covers table creation and all inserts.
    std::printf("fleet of %d vehicles, %d refuellings, %d repairs, %d cash rows in %.1f s\n",
                size.vehicles, size.refuellings, size.repairs, size.cashRows,
                timer.elapsed() / 1000.0);
    return 0;
}
