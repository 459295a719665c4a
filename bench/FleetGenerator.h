#pragma once

#include <QString>

namespace qv::bench {

struct FleetSize {
    int vehicles = 10000;
    int refuellings = 1000000;
    int repairs = 200000;
    int cashRows = 500000;
};

// Builds the benchmark fleet in `folder` (the empty tables are created
// first): vehicles with plates like "B-QV 1234", refuellings, repairs and
// cash-book rows spread evenly over the vehicles. Deterministic.
void makeFleet(const QString& folder, const FleetSize& size);

// The plate of vehicle number n (0-based), as the generator writes it.
QString plateOf(int n);

} // namespace qv::bench
