/*
 * Fills the demo tables with a fixed sample fleet taken from constant arrays, with dates and
 * amounts drawn from a random generator seeded by the given day. Filler::run fills the template
 * lists first, then the persons, then the vehicles. Each vehicle's master row is posted before its
 * appointment, tax, trip, refuelling, repair and cash-book rows are added. Every fill step wraps
 * its tables in an InOneTransaction, which rolls back in its destructor unless commit() was
 * reached. All random draws come from one generator in a fixed order, so a given day always
 * produces the same values.
 */
#include "store/DemoFleet.h"

#include "store/Table.h"

#include <QRandomGenerator>
#include <cmath>

namespace qv {

namespace {

// One sample driver. The surname and first name are joined by displayName, and that joined form is
// also what the vehicle tables store as the driver.
struct Person {
    const char* name;
    const char* firstName;
    // Each space-separated token becomes a logical field named "Klasse " plus the token. For
    // example, "2 3 1" sets Klasse 2, Klasse 3 and Klasse 1.
    const char* classes; // letters of the classes held: 3, 2, 1 ...
    bool passengers, heavy;
    const char* permit1;
    const char* permit2;
};

// Twelve entries. Vehicle::driver and the (v.driver + 1) % 12 wrap in addRefuellings both index
// into this array and rely on that count.
const Person persons[] = {
    {"Müller", "Jürgen", "3", true, false, "", ""},
    {"Schmidt", "Petra", "3", false, false, "", ""},
    {"Schneider", "Klaus", "2 3", false, true, "Gefahrgut (ADR)", "Fahrerkarte"},
    {"Fischer", "Anja", "3", true, false, "", ""},
    {"Weber", "Thomas", "2 3 1", false, true, "Fahrerkarte", "Ladekran"},
    {"Meyer", "Sabine", "3", false, false, "", ""},
    {"Wagner", "Stefan", "2 3", true, true, "Fahrerkarte", ""},
    {"Becker", "Monika", "3 1b", false, false, "", ""},
    {"Schulz", "Andreas", "3", false, false, "Staplerschein", ""},
    {"Hoffmann", "Birgit", "3", true, false, "", ""},
    {"Koch", "Ralf", "2 3", false, true, "Gefahrgut (ADR)", ""},
    {"Öztürk", "Mehmet", "3 1a", false, false, "", ""},
};

struct Vehicle {
    const char* plate;
    const char* make;
    const char* model;
    const char* designation;
    const char* fuel;
    const char* klasse;
    // Must lie within 0..11. Several drivers have more than one vehicle.
    int driver; // index into persons
    bool passengers, heavy;
    const char* requirement;
    // A value of 0.0 marks a vehicle with no refuelling rows, as addRefuellings checks.
    double consumption; // litres per 100 km
};

// One entry per master row. The array position becomes n in fillVehicles, and n drives every
// modulo pattern used for the child rows.
const Vehicle vehicles[] = {
    {"HH-QV 101", "VW", "Golf", "PKW", "Super E10", "Klasse 3", 0, true, false, "", 6.4},
    {"HH-QV 102", "VW", "Passat Variant", "Kombi", "Diesel", "Klasse 3", 1, false, false, "", 5.6},
    {"HH-QV 103", "Mercedes-Benz", "Sprinter", "Transporter", "Diesel", "Klasse 3", 2, false, false,
     "", 9.8},
    {"HH-QV 104", "MAN", "TGL 8.180", "LKW 7,5 t", "Diesel", "Klasse 2", 4, false, true,
     "Fahrerkarte", 17.5},
    {"HH-QV 105", "Opel", "Astra", "PKW", "Super", "Klasse 3", 3, true, false, "", 6.1},
    {"HH-QV 106", "Ford", "Transit", "Transporter", "Diesel", "Klasse 3", 5, false, false, "", 9.1},
    {"HH-QV 107", "BMW", "3er Touring", "Kombi", "Diesel", "Klasse 3", 9, true, false, "", 5.9},
    {"HH-QV 108", "Audi", "A4 Avant", "Kombi", "Super", "Klasse 3", 7, false, false, "", 7.0},
    {"HH-QV 109", "Iveco", "Daily", "Transporter", "Diesel", "Klasse 3", 6, false, false, "", 10.2},
    {"HH-QV 110", "MAN", "TGX 18.440", "Sattelzug", "Diesel", "Klasse 2", 10, false, true,
     "Gefahrgut (ADR)", 29.5},
    {"HH-QV 111", "Škoda", "Octavia Combi", "Kombi", "Diesel", "Klasse 3", 8, false, false, "",
     5.2},
    {"HH-QV 112", "VW", "Caddy", "Transporter", "Diesel", "Klasse 3", 11, false, false, "", 6.3},
    {"HH-QV 113", "Renault", "Kangoo", "Transporter", "Diesel", "Klasse 3", 1, false, false, "",
     6.0},
    {"HH-QV 114", "Mercedes-Benz", "Vito", "Kleinbus", "Diesel", "Klasse 3", 3, true, false, "",
     8.2},
    {"HH-QV 115", "VW", "Crafter", "Transporter", "Diesel", "Klasse 3", 2, false, false, "", 10.5},
    {"HH-QV 116", "Opel", "Vivaro", "Kleinbus", "Diesel", "Klasse 3", 9, true, false, "", 7.9},
    {"HH-QV 117", "Ford", "Focus Turnier", "Kombi", "Super E10", "Klasse 3", 5, false, false, "",
     6.6},
    {"HH-QV 118", "Mercedes-Benz", "Atego 1224", "LKW 12 t", "Diesel", "Klasse 2", 6, false, true,
     "Fahrerkarte", 21.0},
    {"HH-QV 119", "VW", "ID.3", "PKW", "Elektro", "Klasse 3", 0, false, false, "", 0.0},
    {"HH-QV 120", "BMW", "X1", "PKW", "Super", "Klasse 3", 7, false, false, "", 7.4},
    {"HH-QV 121", "Toyota", "Corolla Touring", "Kombi", "Super", "Klasse 3", 11, false, false, "",
     4.9},
    {"HH-QV 122", "MAN", "TGM 18.290", "LKW 18 t", "Diesel", "Klasse 2", 4, false, true, "Ladekran",
     24.0},
    {"HH-QV 123", "Fiat", "Ducato", "Transporter", "Diesel", "Klasse 3", 8, false, false,
     "Staplerschein", 9.6},
    {"HH-QV 124", "Opel", "Corsa", "PKW", "Super", "Klasse 3", 4, false, false, "", 5.5},
    {"HH-QV 125", "VW", "T6.1 Kombi", "Kleinbus", "Diesel", "Klasse 3", 3, true, false, "", 8.6},
};

// Each row is written by column position 0..9 in the order named by the comment below. A nullptr
// leaves that cell unset, so shorter lists simply end early in their column.
const char* const templateColumns[][10] = {
    // Marke, Typ, Modell, Termin, Führerschein, Status, Zustand, Ausgaben, Treibstoff, Reparatur
    {"VW", "PKW", "Golf", "TÜV", "Gefahrgut (ADR)", "Im Einsatz", "Sehr gut", "Kfz Steuer",
     "Diesel", "Bremsen"},
    {"Mercedes-Benz", "Kombi", "Passat Variant", "AU", "Fahrerkarte", "In Werkstatt", "Gut",
     "Versicherung", "Super", "Inspektion"},
    {"Opel", "Transporter", "Sprinter", "Inspektion", "Ladekran", "Reserve", "Befriedigend",
     "Wäsche", "Super E10", "Kupplung"},
    {"Ford", "Kleinbus", "Transit", "Reifenwechsel", "Staplerschein", "Stillgelegt", "Mangelhaft",
     "Maut", "Elektro", "Reifen"},
    {"BMW", "LKW 7,5 t", "Astra", "Ölwechsel", nullptr, "Verkauft", nullptr, "Parkgebühren",
     "Autogas", "Auspuff"},
    {"Audi", "LKW 12 t", "Vivaro", "UVV-Prüfung", nullptr, nullptr, nullptr, "Reparatur", nullptr,
     "Elektrik"},
    {"MAN", "LKW 18 t", "Caddy", "Tachoprüfung", nullptr, nullptr, nullptr, "Zubehör", nullptr,
     "Unfallschaden"},
    {"Iveco", "Sattelzug", "Crafter", "Leasingrückgabe", nullptr, nullptr, nullptr, "Strafzettel",
     nullptr, "Karosserie"},
    {"Renault", nullptr, "Daily", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Škoda", nullptr, "Octavia Combi", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"Toyota", nullptr, "TGL 8.180", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Fiat", nullptr, "Ducato", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Decodes the UTF-8 bytes of these literals, so names such as Müller or Škoda keep their
// characters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Builds the "Name, Vorname" form. For example, Müller and Jürgen give "Müller, Jürgen". Personen
// stores this form as Anzeige, and Master, Tanken and Reparatur store it as Fahrer.
QString displayName(const Person& p) {
    return s(p.name) + QStringLiteral(", ") + s(p.firstName);
}

// Rounds to two decimals, half away from zero. For example, 6.456 gives 6.46 and 32.004 gives
// 32.0.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

class Filler {
public:
    // Seeding with the Julian day number is what makes the same `today` give the same fleet. Any
    // new random call, or a change in call order, changes the values produced for every later row.
    Filler(const QString& folder, const QDate& today)
        : m_folder(folder), m_today(today), m_random(quint32(today.toJulianDay())) {}

    // The three steps are independent transactions. A failure in fillVehicles leaves the template
    // and person tables already committed.
    void run() {
        fillTemplates();
        fillPersons();
        fillVehicles();
    }

    // Each table's rows go in as one transaction: one disk sync per table.
    class InOneTransaction {
    public:
        // Opens a transaction on every listed table in list order. The tables must already be
        // open.
        explicit InOneTransaction(QList<Table*> tables) : m_tables(std::move(tables)) {
            for (Table* t : m_tables)
                t->beginTransaction();
        }
        // Rolls back each table unless commit() completed. Exceptions are swallowed here because
        // this destructor may run while an engine error is already propagating.
        ~InOneTransaction() {
            for (Table* t : m_tables) {
                try {
                    if (m_committed)
                        continue;
                    t->rollbackTransaction();
                } catch (...) {
                }
            }
        }
        // The flag is set only after every table has committed. If a commit throws partway
        // through, the destructor still attempts a rollback on all tables.
        void commit() {
            for (Table* t : m_tables)
                t->commitTransaction();
            m_committed = true;
        }

    private:
        QList<Table*> m_tables;
        bool m_committed = false;
    };

private:
    // Inclusive on both ends, because bounded's upper limit is exclusive. For example, between(1,
    // 8) yields 1 to 8.
    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    // Returns a value in [low, high), since generateDouble returns [0, 1).
    double uniform(double low, double high) {
        return low + m_random.generateDouble() * (high - low);
    }

    void fillTemplates() {
        Table t(m_folder, QStringLiteral("Vorlagen.DB"));
        t.open();
        InOneTransaction transaction({&t});
        // Appends one row per template line, 12 rows in all.
        for (const auto& row : templateColumns) {
            t.append();
            for (int c = 0; c < 10; ++c) {
                if (row[c])
                    t.setValue(c, s(row[c]));
            }
            t.post();
        }
        transaction.commit();
    }

    void fillPersons() {
        Table t(m_folder, QStringLiteral("Personen.db"));
        t.open();
        InOneTransaction transaction({&t});
        int n = 0;
        for (const Person& p : persons) {
            t.append();
            t.setValue(QStringLiteral("Name"), s(p.name));
            t.setValue(QStringLiteral("Vorname"), s(p.firstName));
            t.setValue(QStringLiteral("Anzeige"), displayName(p));
            // Derives a birth date from n alone, with no randomness. n = 0 gives 03.01.1960 and n
            // = 11 gives 25.12.1993. The day stays at 25 or below, so every month is valid.
            t.setValue(QStringLiteral("Geburt"), QDate(1960 + n * 3 % 35, 1 + n % 12, 3 + n * 2)
                                                     .toString(QStringLiteral("dd.MM.yyyy")));
            // Gives the hire date on the first of a month. For example, n = 1 gives 01.06.2006.
            t.setValue(
                QStringLiteral("Firma"),
                QDate(2005 + n % 18, 1 + (n * 5) % 12, 1).toString(QStringLiteral("dd.MM.yyyy")));
            for (const QString& cls : s(p.classes).split(QLatin1Char(' ')))
                t.setValue(QStringLiteral("Klasse ") + cls, true);
            t.setValue(QStringLiteral("KlPers"), p.passengers);
            t.setValue(QStringLiteral("KlSchwer"), p.heavy);
            // Only non-empty permits are written. Otherwise the fields stay unset.
            if (*p.permit1)
                t.setValue(QStringLiteral("Weiter1"), s(p.permit1));
            if (*p.permit2)
                t.setValue(QStringLiteral("Weiter2"), s(p.permit2));
            // The two-argument arg fills %1 and %2, and the following arg fills %3. For example, n
            // = 0 gives house number 10.
            t.setValue(QStringLiteral("Adresse"),
                       QStringLiteral("%1 %2\nHafenstraße %3\n20457 Hamburg")
                           .arg(s(p.firstName), s(p.name))
                           .arg(10 + n));
            t.post();
            ++n;
        }
        transaction.commit();
    }

    // All seven tables share one transaction, so a failure in any vehicle's child rows discards
    // the whole fleet, including the master rows.
    void fillVehicles() {
        Table master(m_folder, QStringLiteral("Master.db"));
        master.open();
        Table dates(m_folder, QStringLiteral("Termine.DB"));
        dates.open();
        Table tax(m_folder, QStringLiteral("Steuer.db"));
        tax.open();
        Table trips(m_folder, QStringLiteral("Fahrtenbuch.db"));
        trips.open();
        Table fuel(m_folder, QStringLiteral("Tanken.db"));
        fuel.open();
        Table repairs(m_folder, QStringLiteral("Reparatur.db"));
        repairs.open();
        Table cash(m_folder, QStringLiteral("Kasse.db"));
        cash.open();
        InOneTransaction transaction({&master, &dates, &tax, &trips, &fuel, &repairs, &cash});
        // With n % 5, three of every five vehicles are in service. Likewise, conditions repeats
        // over n % 4.
        const char* const states[] = {"Im Einsatz", "Im Einsatz", "Im Einsatz", "In Werkstatt",
                                      "Reserve"};
        const char* const conditions[] = {"Sehr gut", "Gut", "Gut", "Befriedigend"};
        int n = 0;
        for (const Vehicle& v : vehicles) {
            master.append();
            master.setValue(QStringLiteral("Kennzeichen"), s(v.plate));
            master.setValue(QStringLiteral("Marke"), s(v.make));
            master.setValue(QStringLiteral("Modell"), s(v.model));
            master.setValue(QStringLiteral("Kennzeichnung"), s(v.designation));
            master.setValue(QStringLiteral("Status"), s(states[n % 5]));
            // Builds a chassis number from n. For example, n = 2 gives 100000 + 15838 = 115838,
            // and 74 zero-padded to width 3, which yields WDB9115838Z074.
            master.setValue(QStringLiteral("Fahrgestell"),
                            QStringLiteral("WDB9%1Z%2")
                                .arg(100000 + n * 7919)
                                .arg(n * 37 % 1000, 3, 10, QLatin1Char('0')));
            master.setValue(QStringLiteral("Fahrer"), displayName(persons[v.driver]));
            master.setValue(QStringLiteral("Zustand"), s(conditions[n % 4]));
            // Winter tyres are chosen from October through March of `today`, and summer tyres
            // otherwise.
            master.setValue(QStringLiteral("Bereifung"),
                            m_today.month() >= 10 || m_today.month() <= 3
                                ? QStringLiteral("Winterreifen")
                                : QStringLiteral("Sommerreifen"));
            master.setValue(QStringLiteral("Klasse"), s(v.klasse));
            if (*v.requirement)
                master.setValue(QStringLiteral("Weitere1"), s(v.requirement));
            master.setValue(QStringLiteral("Personen"), v.passengers);
            master.setValue(QStringLiteral("Schwertrans"), v.heavy);
            // The ternary binds before the addition, so heavy vehicles get a fixed 6871 and others
            // get 1498 + n * 40. For example, n = 3 gives 1618 ccm.
            master.setValue(QStringLiteral("Hubraum"),
                            QStringLiteral("%1 ccm").arg(v.heavy ? 6871 : 1498 + n * 40));
            master.setValue(QStringLiteral("Treibstoff"), s(v.fuel));
            master.setValue(QStringLiteral("Leistung"),
                            QStringLiteral("%1 kW").arg(v.heavy ? 132 + n : 70 + n * 3));
            // The registration date lies 1 to 8 years plus 0 to 300 days before today. The
            // ownership date then adds another 0 to 400 days to it.
            const QDate registered = m_today.addYears(-between(1, 8)).addDays(-between(0, 300));
            master.setValue(QStringLiteral("Erstzulassung"),
                            registered.toString(QStringLiteral("dd.MM.yyyy")));
            master.setValue(
                QStringLiteral("Besitz"),
                registered.addDays(between(0, 400)).toString(QStringLiteral("dd.MM.yyyy")));
            master.setValue(QStringLiteral("Bemerkungen"),
                            QStringLiteral("Fahrzeug der Niederlassung %1.")
                                .arg(n % 2 ? QStringLiteral("Nord") : QStringLiteral("Süd")));
            master.post();
            // Read only after post and passed to addCashBook, where it becomes each cash-book
            // row's Nummer.
            const qint64 index = master.asInteger(QStringLiteral("Index"));
            const QString plate = s(v.plate);
            addAppointments(dates, plate, n);
            addTax(tax, plate, v, n);
            addTrips(trips, plate, n);
            addRefuellings(fuel, plate, v, n);
            addRepairs(repairs, plate, v, n);
            addCashBook(cash, plate, index, v, n);
            ++n;
        }
        transaction.commit();
    }

    void addAppointments(Table& t, const QString& plate, int n) {
        const char* const kinds[] = {"TÜV",           "AU",        "Inspektion",
                                     "Reifenwechsel", "Ölwechsel", "UVV-Prüfung"};
        QList<QDate> days;
        // Some due right now, so the reminders have something to say.
        if (n == 0)
            days << m_today;
        if (n == 1)
            days << m_today.addDays(5);
        // Every third vehicle gets a random day in the current month. Days run from 0 to
        // daysInMonth - 1 past the first.
        if (n % 3 == 0)
            days << QDate(m_today.year(), m_today.month(), 1)
                        .addDays(between(0, m_today.daysInMonth() - 1));
        // Vehicles with n % 4 == 1 also get a day in next month. The offset is capped at 27 so it
        // stays inside even a 28-day month.
        if (n % 4 == 1)
            days << QDate(m_today.year(), m_today.month(), 1).addMonths(1).addDays(between(0, 27));
        // Three more appointments fall anywhere within ±180 days, so each vehicle has at least
        // three rows.
        for (int i = 0; i < 3; ++i)
            days << m_today.addDays(between(-180, 180));
        // The kind cycles from n. k has already been incremented when the remark test runs. For n
        // = 0 the kinds are TÜV, AU, Inspektion and so on, and the third row gets the remark.
        int k = n;
        for (const QDate& d : std::as_const(days)) {
            t.append();
            t.setValue(QStringLiteral("Fahrzeug"), plate);
            t.setValue(QStringLiteral("Datum"), d);
            t.setValue(QStringLiteral("Art"), s(kinds[k++ % 6]));
            if (k % 3 == 0)
                t.setValue(QStringLiteral("Bemerkung"),
                           QStringLiteral("Termin bei Autohaus Nord, Halle 2"));
            t.post();
        }
    }

    void addTax(Table& t, const QString& plate, const Vehicle& v, int n) {
        const char* const modes[] = {"Jährlich", "Halbjährlich", "Quartal", "Monatlich"};
        const char* const insurers[] = {"HanseMerkur", "Allianz", "HUK-Coburg", "R+V", "Debeka"};
        t.append();
        t.setValue(QStringLiteral("Kennzeichen"), plate);
        // For example, the fourth vehicle (n = 3, heavy) pays 556 + 30 = 586, and n = 0 (light)
        // pays 94.
        const int taxAmount = v.heavy ? 556 + n * 10 : 94 + n * 7;
        t.setValue(QStringLiteral("Steuersatz"), v.heavy ? 15.44 : 9.5);
        t.setValue(QStringLiteral("Steuernummer"),
                   QStringLiteral("KSt-%1-%2").arg(2200 + n).arg(n * 13 % 97));
        t.setValue(QStringLiteral("Steuerdatum"), m_today.addDays(between(-20, 340)));
        t.setValue(QStringLiteral("STErinnerung"), n % 2 == 0);
        t.setValue(QStringLiteral("STBetrag"), taxAmount);
        t.setValue(QStringLiteral("Versicherer"), s(insurers[n % 5]));
        t.setValue(QStringLiteral("VNummer"), QStringLiteral("KV-%1").arg(880000 + n * 311));
        t.setValue(QStringLiteral("Deckungssumme"), 100000000.0);
        t.setValue(QStringLiteral("VErinnerung"), n % 3 == 0);
        t.setValue(QStringLiteral("VModus"), s(modes[n % 4]));
        t.setValue(QStringLiteral("VDatum"), m_today.addDays(between(-10, 60)));
        t.setValue(QStringLiteral("VBetrag"), v.heavy ? 2400 + n * 15 : 480 + n * 11);
        t.setValue(QStringLiteral("VEigenschaften"),
                   QStringLiteral("%1\nPostfach 1234\n20095 Hamburg").arg(s(insurers[n % 5])));
        t.setValue(QStringLiteral("Bemerkungen"),
                   QStringLiteral("Vollkasko mit 500 € Selbstbeteiligung"));
        t.post();
    }

    void addTrips(Table& t, const QString& plate, int n) {
        const char* const places[] = {"Hamburg", "Bremen", "Hannover", "Kiel",
                                      "Lübeck",  "Berlin", "Rostock",  "Osnabrück"};
        const int distances[] = {0, 125, 155, 98, 67, 289, 180, 240};
        for (int i = 0; i < 5; ++i) {
            // Always 1..7, so Hamburg (index 0) is only ever the departure. The 0 in distances is
            // never used.
            const int to = 1 + (n + i) % 7;
            // Trips fall one week apart going back from today. They are shifted by up to four days
            // per vehicle.
            const QDate day = m_today.addDays(-7 * (i + 1) - n % 5);
            const int km = distances[to];
            t.append();
            t.setValue(QStringLiteral("Fahrzeug"), plate);
            t.setValue(QStringLiteral("Abfahrt Datum"), day);
            t.setValue(QStringLiteral("Abfahrt Zeit"),
                       QStringLiteral("%1:%2")
                           .arg(7 + i, 2, 10, QLatin1Char('0'))
                           .arg((n * 5) % 60, 2, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("Abfahrt Ort"), s(places[0]));
            t.setValue(QStringLiteral("Ankunft Datum"), day);
            // Travel time assumes 80 km/h. For example, Berlin's 289 km gives 216 minutes, shown
            // as 3:36 h.
            const int minutes = km * 60 / 80;
            t.setValue(QStringLiteral("Ankunft Zeit"),
                       QStringLiteral("%1:%2")
                           .arg(7 + i + minutes / 60, 2, 10, QLatin1Char('0'))
                           .arg(((n * 5) + minutes) % 60, 2, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("Ankunft Ort"), s(places[to]));
            t.setValue(QStringLiteral("Strecke (km)"), double(km));
            t.setValue(QStringLiteral("Fahrzeit"), QStringLiteral("%1:%2 h")
                                                       .arg(minutes / 60)
                                                       .arg(minutes % 60, 2, 10, QLatin1Char('0')));
            t.setValue(QStringLiteral("Bemerkung"),
                       i % 2 ? QStringLiteral("Kundentermin") : QStringLiteral("Auslieferung"));
            t.post();
        }
    }

    void addRefuellings(Table& t, const QString& plate, const Vehicle& v, int n) {
        if (v.consumption <= 0)
            return; // the electric car does not refuel
        // The starting odometer is spaced 4100 km per vehicle. addRepairs uses the same base for
        // its mileage.
        int odometer = 20000 + n * 4100;
        const double price =
            QString::fromUtf8(v.fuel).startsWith(QLatin1String("Diesel")) ? 1.65 : 1.79;
        const QString driver = displayName(persons[v.driver]);
        for (int i = 0; i < 12; ++i) {
            const double km = double(between(350, 900));
            // Fuel used is the distance times the nominal consumption, varied by ±8% and rounded.
            // For example, 500 km at 6.4 l/100 km with a factor of 1.0 gives 32.0 l.
            const double litres = round2(km * v.consumption / 100.0 * uniform(0.92, 1.08));
            odometer += int(km);
            // The base price is 1.65 for diesel and 1.79 for everything else. Each row shifts it
            // by -0.08 to +0.10.
            const double litrePrice = round2(price + uniform(-0.08, 0.1));
            t.append();
            t.setValue(QStringLiteral("Kennzeichen"), plate);
            // Refuellings i = 4 and i = 9 are booked to the next person in the list, wrapping from
            // the last back to index 0.
            t.setValue(QStringLiteral("Fahrer"),
                       i % 5 == 4 ? displayName(persons[(v.driver + 1) % 12]) : driver);
            t.setValue(QStringLiteral("Km-Stand"), odometer);
            t.setValue(QStringLiteral("Km"), km);
            t.setValue(QStringLiteral("Liter"), litres);
            // The average is computed from the already rounded litres, so it matches the stored
            // Liter and Km values.
            t.setValue(QStringLiteral("Durchschnitt"), round2(litres * 100.0 / km));
            t.setValue(QStringLiteral("Literpreis"), litrePrice);
            t.setValue(QStringLiteral("Betrag"), round2(litres * litrePrice));
            // About one refuelling a month over the last year, the oldest first.
            t.setValue(QStringLiteral("Datum"), m_today.addDays(-(11 - i) * 30 - n % 9));
            t.post();
        }
    }

    void addRepairs(Table& t, const QString& plate, const Vehicle& v, int n) {
        const char* const kinds[] = {"Bremsen", "Inspektion", "Kupplung",     "Reifen",
                                     "Auspuff", "Elektrik",   "Unfallschaden"};
        // Each vehicle gets 1 to 4 repairs. For example, n = 5 gives 2.
        const int count = 1 + n % 4;
        for (int i = 0; i < count; ++i) {
            // The upper cost bound depends on the vehicle class: up to 3800 for heavy vehicles and
            // up to 1400 for others.
            const double cost = round2(uniform(120, v.heavy ? 3800 : 1400));
            const int days = between(0, 4);
            t.append();
            t.setValue(QStringLiteral("Kennzeichen"), plate);
            t.setValue(QStringLiteral("Fahrer"), displayName(persons[v.driver]));
            t.setValue(QStringLiteral("Kilometerstand"), 20000 + n * 4100 + i * 2500);
            t.setValue(QStringLiteral("Art der Reparatur"), s(kinds[(n + i) % 7]));
            t.setValue(QStringLiteral("Kosten"), cost);
            t.setValue(QStringLiteral("Reparaturtage"), days);
            // Downtime cost is a daily rate of 450 for heavy vehicles and 120 for others. For
            // example, 3 days on a heavy vehicle gives 1350.
            t.setValue(QStringLiteral("Ausfallkosten"), round2(days * (v.heavy ? 450.0 : 120.0)));
            t.setValue(QStringLiteral("Datum"), m_today.addDays(-between(5, 360)));
            t.post();
        }
    }

    void addCashBook(Table& t, const QString& plate, qint64 index, const Vehicle& v, int n) {
        const char* const kinds[] = {"Wäsche", "Parkgebühren", "Maut", "Zubehör", "Strafzettel"};
        for (int i = 0; i < 8; ++i) {
            t.append();
            t.setValue(QStringLiteral("Nummer"), index);
            t.setValue(QStringLiteral("Fahrzeug"), plate);
            t.setValue(QStringLiteral("Datum"), m_today.addDays(-between(1, 360)));
            // The kind cycles from n. Toll (Maut) is kept only for heavy vehicles, and others book
            // a wash (Wäsche) instead.
            const char* kind = kinds[(n + i) % 5];
            if (QString::fromUtf8(kind) == QLatin1String("Maut") && !v.heavy)
                kind = "Wäsche";
            t.setValue(QStringLiteral("Art"), s(kind));
            t.setValue(QStringLiteral("Betrag"), round2(uniform(4.5, v.heavy ? 380 : 60)));
            // Rows i = 0 and i = 4 carry the receipt remark.
            if (i % 4 == 0)
                t.setValue(QStringLiteral("Bemerkung"), QStringLiteral("Beleg liegt bei"));
            t.post();
        }
    }

    QString m_folder;
    QDate m_today;
    QRandomGenerator m_random;
};

} // namespace

// Builds a temporary Filler and runs it. Engine errors propagate to the caller after any open
// transaction has been rolled back.
void fillDemoFleet(const QString& folder, const QDate& today) {
    Filler(folder, today).run();
}

} // namespace qv
