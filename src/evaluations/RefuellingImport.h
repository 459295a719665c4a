#pragma once

#include "evaluations/FuelStatement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Refuellings taken from a statement into "Tanken.db": each row checked as a
// typed row is (the vehicle must be in the fleet, the odometer must not go
// below the last one known, litres above 0), the kilometres since the
// refuelling before worked out from the odometer, and the good rows written
// in one transaction.
namespace refuellingimport {

struct Refuelling {
    int line = 0;
    QString plate; // as the fleet writes it
    QDate date;    // invalid: none given
    QString driver;
    std::optional<qint64> odometer;
    std::optional<qint64> km; // since the refuelling before
    double litres = 0.0;
    std::optional<double> price;
    std::optional<double> amount;
    std::optional<double> consumption;
};

struct Rejection {
    int line = 0;
    QString reason;
};

struct Plan {
    QList<Refuelling> good;
    QList<Rejection> rejected;
};

// What is missing from the mapping before anything can be checked (German),
// empty when plate and litres have their columns.
QString mappingProblem(const statement::Layout& layout);

// Checks every row against the fleet in `folder`. Rows of one vehicle are
// taken in date order when every row has a date, else in file order.
// Throws EngineError when the tables cannot be read.
Plan check(const statement::Sheet& sheet, const statement::Layout& layout, const QString& folder);

// Writes the good rows in one transaction: all of them or, on any error,
// none (EngineError). Returns how many were written.
int write(const Plan& plan, const QString& folder);

QString rejectionText(const Rejection& rejection); // "Zeile 4: ..."
QString writtenText(int written);                  // "3 Tankvorgänge eingelesen"

} // namespace refuellingimport
} // namespace qv
