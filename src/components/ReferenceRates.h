#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// What an update of the calculator's rates did.
struct RatesUpdate {
    QString date;          // the date the reference file names
    QStringList updated;   // short names of the currencies whose rate it set
    QStringList notListed; // currencies of the file that the calculator does not list
};

// Reads a file of euro reference rates in the central bank's daily CSV
// layout — a header line "Date, USD, JPY, ..." and one line of rates with a
// decimal point — and sets the rates in "Tab.txt" of `folder` for the
// currencies whose short name ("Kurz.txt") it lists. Names, short names, the
// order and every other rate stay as they are.
//
// The currency files change completely or not at all: nothing, with a German
// message in *error, when the reference file or the currency files cannot be
// read, the reference file has another layout, holds a rate that is not a
// positive number, or names none of the listed currencies.
std::optional<RatesUpdate> updateReferenceRates(const QString& folder, const QString& ratesFile,
                                                QString* error);

} // namespace qv
