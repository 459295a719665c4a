/*
 * Fills the benchmark tables with a reproducible fleet. makeFleet first creates the empty tables,
 * then writes each table in its own transaction through one prepared statement reused for every
 * row. Makes, amounts and dates come from a single seeded generator. Detail rows point at vehicle
 * v = i % vehicles, and plateOf(v) links them to the master rows. The order of draws fixes the
 * data, so reordering tables or binds changes the fleet.
 */
#include "FleetGenerator.h"

#include "store/Connection.h"
#include "store/Schema.h"

#include <QDate>
#include <QDir>

namespace qv::bench {

namespace {

// Sixteen entries, matching the n % 16 in plateOf.
const char* const cities[] = {"B", "HH", "M",  "K", "F", "S",  "D",  "DO",
                              "E", "L",  "HB", "H", "N", "DD", "BO", "W"};
const char* const makes[] = {"VW",  "Mercedes-Benz", "Opel",    "Ford",  "BMW",    "Audi",
                             "MAN", "Iveco",         "Renault", "Škoda", "Toyota", "Fiat"};
// Every entry needs the form "Name, Vorname": the person table splits on ", " and reads both
// parts.
const char* const names[] = {"Müller, Jürgen", "Schmidt, Petra", "Schneider, Klaus",
                             "Fischer, Anja",  "Weber, Thomas",  "Meyer, Sabine",
                             "Wagner, Stefan", "Becker, Monika", "Öztürk, Mehmet"};
const char* const repairs[] = {"Bremsen", "Inspektion", "Kupplung", "Reifen", "Auspuff"};
const char* const kinds[] = {"Wäsche", "Parkgebühren", "Maut", "Zubehör", "Kfz Steuer"};

// A small linear congruential generator: the same fleet on every machine.
struct Random {
    // Fixed seed, so each makeFleet call starts the same sequence.
    quint64 state = 42;
    quint32 next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Returns the top 31 bits of the 64-bit state after one linear congruential step.
        return quint32(state >> 33);
    }
    // Modulo reduction, so n must be positive; below(5) gives 0 to 4.
    int below(int n) { return int(next() % quint32(n)); }
    double unit() { return next() / 4294967296.0; }
};

// Opens the table's file in the folder, turns off synchronous writes and wraps the whole fill in
// one transaction, so a large table costs one commit instead of one per row.
void bulk(const QString& folder, const char* table, const std::function<void(Connection&)>& fill) {
    Connection c(QDir(folder).filePath(QString::fromLatin1(table)));
    c.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    c.exec(QStringLiteral("BEGIN"));
    fill(c);
    c.exec(QStringLiteral("COMMIT"));
}

QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

} // namespace

QString plateOf(int n) {
    // Vehicle 17 gets cities[1] and 1000 + 17: "HH-QV 1017".
    return QStringLiteral("%1-QV %2").arg(QString::fromLatin1(cities[n % 16])).arg(1000 + n);
}

void makeFleet(const QString& folder, const FleetSize& size) {
    // The tables must exist before bulk opens each file and inserts.
    schema::createTables(folder);
    Random random;
    const QDate start(2025, 1, 1);

    bulk(folder, "Master.db", [&](Connection& c) {
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Master (Kennzeichen, Marke, Modell, Status, Fahrgestell, Fahrer, Klasse, "
            "Treibstoff) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int n = 0; n < size.vehicles; ++n) {
            st.bindText(1, plateOf(n));
            st.bindText(2, QString::fromUtf8(makes[random.below(12)]));
            st.bindText(3, QStringLiteral("Modell %1").arg(random.below(40)));
            st.bindText(4, QStringLiteral("Im Einsatz"));
            // Chassis numbers step by 7 per vehicle, so no two vehicles share one.
            st.bindText(5, QStringLiteral("WDB%1").arg(90000000 + n * 7));
            st.bindText(6, QString::fromUtf8(names[n % 9]));
            st.bindText(7, QStringLiteral("Klasse 3"));
            st.bindText(8, QStringLiteral("Diesel"));
            st.run();
        }
    });
    bulk(folder, "Personen.db", [&](Connection& c) {
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Personen (Name, Vorname, Anzeige, \"Klasse 3\") VALUES (?, ?, ?, 1)"));
        for (const char* n : names) {
            const QStringList parts = QString::fromUtf8(n).split(QStringLiteral(", "));
            st.bindText(1, parts[0]);
            st.bindText(2, parts[1]);
            st.bindText(3, QString::fromUtf8(n));
            st.run();
        }
    });
    bulk(folder, "Tanken.db", [&](Connection& c) {
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Tanken (Kennzeichen, Fahrer, \"Km-Stand\", Km, Liter, Durchschnitt, "
            "Literpreis, Betrag, Datum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.refuellings; ++i) {
            // Row i belongs to vehicle i % vehicles and is its (i / vehicles)-th stop; with 10000
            // vehicles, row 10003 is stop 1 of vehicle 3.
            const int v = i % size.vehicles;
            const double km = 300 + random.below(600);
            // Litres are km times a drawn consumption per 100 km, rounded to hundredths: 400 km at
            // 7.5 gives round(3000) / 100 = 30.00.
            const double litres = std::round(km * (5 + random.unit() * 10)) / 100.0;
            const double price = 1.5 + random.below(40) / 100.0;
            st.bindText(1, plateOf(v));
            // Adding the stop number rotates each vehicle's driver through all nine names.
            st.bindText(2, QString::fromUtf8(names[(v + i / size.vehicles) % 9]));
            // The odometer grows 600 km per stop of the same vehicle.
            st.bindInt64(3, 10000 + (i / size.vehicles) * 600);
            st.bind(4, km);
            st.bind(5, litres);
            // Average in litres per 100 km to two decimals: 30 l over 400 km gives round(750) /
            // 100 = 7.5.
            st.bind(6, std::round(litres * 10000.0 / km) / 100.0);
            st.bind(7, price);
            // Amount rounded to cents: 30 l at 1.75 gives 52.50.
            st.bind(8, std::round(litres * price * 100.0) / 100.0);
            // Each vehicle refuels about once a week from the start on.
            st.bindText(9, iso(start.addDays((i / size.vehicles) * 7 + v % 7)));
            st.run();
        }
    });
    bulk(folder, "Reparatur.db", [&](Connection& c) {
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Reparatur (Kennzeichen, Fahrer, Kilometerstand, \"Art der Reparatur\", "
            "Kosten, Reparaturtage, Ausfallkosten, Datum) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.repairs; ++i) {
            const int v = i % size.vehicles;
            st.bindText(1, plateOf(v));
            st.bindText(2, QString::fromUtf8(names[v % 9]));
            st.bindInt64(3, 20000 + random.below(200000));
            st.bindText(4, QString::fromUtf8(repairs[random.below(5)]));
            st.bind(5, 100.0 + random.below(300000) / 100.0);
            st.bindInt64(6, random.below(5));
            st.bind(7, double(random.below(1000)));
            st.bindText(8, iso(start.addDays(random.below(700))));
            st.run();
        }
    });
    bulk(folder, "Kasse.db", [&](Connection& c) {
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Kasse (Nummer, Datum, Fahrzeug, Art, Betrag) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.cashRows; ++i) {
            const int v = i % size.vehicles;
            st.bindInt64(1, v + 1); // the vehicle's Index: rowids start at 1
            st.bindText(2, iso(start.addDays(random.below(700))));
            st.bindText(3, plateOf(v));
            st.bindText(4, QString::fromUtf8(kinds[random.below(5)]));
            st.bind(5, 5.0 + random.below(50000) / 100.0);
            st.run();
        }
    });
}

} // namespace qv::bench
