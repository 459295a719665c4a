#pragma once

#include <QString>

namespace qv {

struct Settlement;

enum class BookingResult {
    Booked,
    // The row no longer holds the due date that was planned on: it was
    // settled already, or it is gone. Nothing was written.
    AlreadySettled,
    // No vehicle of the vehicle register carries the plate, so the cash book
    // has no vehicle to book on. Nothing was written.
    NoVehicle,
};

// Books a planned settlement in the tables of `folder`: moves the due date of
// its row of `Steuer.db` on and appends one cash-book row per booking date to
// `Kasse.db`, for the first vehicle of `Master.db` with the row's plate — all
// in one transaction, so a row is either settled and booked or untouched.
// Throws EngineError; table objects open on these files are to be refreshed
// afterwards.
BookingResult bookSettlement(const QString& folder, const Settlement& settlement);

} // namespace qv
