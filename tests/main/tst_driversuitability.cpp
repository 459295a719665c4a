// The driver check after a vehicle is saved: which warnings a vehicle and its
// driver give, and where the persons table is left.
#include "main/DriverSuitability.h"
#include "store/Schema.h"
#include "store/Table.h"

#include "support/TestSupport.h"

#include <QTest>

using namespace qv;
using qv::test::appendRecord;
using qv::test::TempFolder;

namespace {

// A person with the display name written as given (no save rule runs here).
QVariantMap person(const QString& display, const QVariantMap& more = {}) {
    // QMap::insert with a whole map replaces keys that already exist, so any field given in
    // `more`, including "Name" or "Anzeige", overrides the defaults set here.
    QVariantMap values{{"Name", "Muster"}, {"Vorname", "Max"}, {"Anzeige", display}};
    values.insert(more);
    return values;
}

// A single vehicle row with a fixed plate and the given driver text in "Fahrer". The demanded
// class, the passenger and heavy-transport flags, and the further requirements all come in through
// `more`.
QVariantMap vehicle(const QString& driver, const QVariantMap& more = {}) {
    QVariantMap values{{"Kennzeichen", "B-QV 1"}, {"Fahrer", driver}};
    values.insert(more);
    return values;
}

// Each test builds its own Fixture, so every case starts on freshly created, empty tables in a new
// temporary folder. The folder is declared first, so it is built before the tables that point into
// it and destroyed after them.
struct Fixture {
    TempFolder folder;
    Table persons;
    Table vehicles;

    Fixture() {
        // Only the two tables the check reads: a quick fixture for a long table of cases.
        for (const char* name : {"Personen.db", "Master.db"})
            schema::createTable(folder.path(), *schema::find(QString::fromLatin1(name)));
        // Each table needs its folder and file name before open(); open() then reads the file that
        // createTable has just written.
        persons.setFolder(folder.path());
        persons.setTableName(QStringLiteral("Personen.db"));
        vehicles.setFolder(folder.path());
        vehicles.setTableName(QStringLiteral("Master.db"));
        persons.open();
        vehicles.open();
    }
};

// The expected lists are built from the same two texts that the check returns, so the comparisons
// follow any change to their wording.
const QString NoDriver = drivercheck::NoDriverText;
const QString Unsuitable = drivercheck::UnsuitableText;

} // namespace

// The Qt Test runner calls each private slot as a test. A slot ending in _data supplies rows to
// the test of the same name, one row per run.
class TstDriverSuitability : public QObject {
    Q_OBJECT

private slots:
    void warnings_data();
    void warnings();
    void firstOfTwoNamesakesDecides();
    void leavesPersonsOnTheMatchOrAtTheEnd();
    void leavesAPersonBeingEditedAlone();
    void vehicleListWithoutTheFieldsIsNotChecked();
};

// The columns are the fields of the one vehicle row, the fields of the second person row (a fixed,
// unrelated person comes first), and the warnings the check returns, in their order.
void TstDriverSuitability::warnings_data() {
    QTest::addColumn<QVariantMap>("vehicleValues");
    QTest::addColumn<QVariantMap>("personValues");
    QTest::addColumn<QStringList>("expected");

    // The vehicle names a class as text in "Klasse", and the person holds a class as a boolean
    // field of that same name. That field is what the check looks up.
    const QVariantMap class3{{"Klasse", "Klasse 3"}};
    const QVariantMap holds3{{"Klasse 3", true}};
    // Returns a copy of `a` with the keys of `b` added. A key found in both takes its value from
    // `b`.
    auto with = [](QVariantMap a, const QVariantMap& b) {
        a.insert(b);
        return a;
    };

    // An empty driver gives NoDriver, and the look-up still runs with the empty text. Here it
    // finds nobody, because the only persons in the table have display names.
    QTest::newRow("no driver") << vehicle("", class3) << person("Muster, Max", holds3)
                               << QStringList{NoDriver};
    // The second person's display name is empty, so it matches the empty driver text. That person
    // lacks "Klasse 3", which adds Unsuitable after NoDriver.
    QTest::newRow("no driver, a person without display name lacks the class")
        << vehicle("", class3) << person("") << QStringList{NoDriver, Unsuitable};
    // A driver text that names no person ends the check with no warning, although this person also
    // lacks the class.
    QTest::newRow("driver not in the register")
        << vehicle("Niemand, Nils", class3) << person("Muster, Max") << QStringList{};
    // The name look-up compares letter case. "muster, max" finds nobody, so the missing class goes
    // unreported, as in the row above.
    QTest::newRow("name differs in letter case only")
        << vehicle("muster, max", class3) << person("Muster, Max") << QStringList{};

    // A matched person whose field named by the vehicle's "Klasse" is ticked passes.
    QTest::newRow("class held") << vehicle("Muster, Max", class3) << person("Muster, Max", holds3)
                                << QStringList{};
    // Other classes and both permits do not count. Only the field named by the vehicle's class is
    // read.
    QTest::newRow("class missing")
        << vehicle("Muster, Max", class3)
        << person("Muster, Max", {{"Klasse 2", true}, {"KlPers", true}, {"KlSchwer", true}})
        << QStringList{Unsuitable};
    // Unlike the driver name, the class name is matched without regard to case: "klasse 3" still
    // reaches the ticked "Klasse 3" field.
    QTest::newRow("class named in other letter case")
        << vehicle("Muster, Max", {{"Klasse", "klasse 3"}}) << person("Muster, Max", holds3)
        << QStringList{};

    // A vehicle flagged "Personen" also needs the person's "KlPers" permit on top of the class.
    QTest::newRow("passengers without permit")
        << vehicle("Muster, Max", with(class3, {{"Personen", true}}))
        << person("Muster, Max", holds3) << QStringList{Unsuitable};
    QTest::newRow("passengers with permit")
        << vehicle("Muster, Max", with(class3, {{"Personen", true}}))
        << person("Muster, Max", with(holds3, {{"KlPers", true}})) << QStringList{};
    // "Schwertrans" needs "KlSchwer". Holding "KlPers" instead is not enough.
    QTest::newRow("heavy without permit")
        << vehicle("Muster, Max", with(class3, {{"Schwertrans", true}}))
        << person("Muster, Max", with(holds3, {{"KlPers", true}})) << QStringList{Unsuitable};
    QTest::newRow("heavy with permit")
        << vehicle("Muster, Max", with(class3, {{"Schwertrans", true}}))
        << person("Muster, Max", with(holds3, {{"KlSchwer", true}})) << QStringList{};

    // A class that names no class field ends the check without a word, even
    // when a permit is missing.
    QTest::newRow("passengers, no class")
        << vehicle("Muster, Max", {{"Personen", true}}) << person("Muster, Max") << QStringList{};
    // "KlSchwer" is a person field, but as a class it counts like no class at all. The check stops
    // before the missing heavy permit is looked at.
    QTest::newRow("heavy, class names another field")
        << vehicle("Muster, Max", {{"Schwertrans", true}, {"Klasse", "KlSchwer"}})
        << person("Muster, Max") << QStringList{};

    // Each of the vehicle's two requirement texts must appear in one of the person's two permit
    // fields. Here "ADR" is found in "Weiter1", and the empty "Weitere2" finds the empty
    // "Weiter2".
    QTest::newRow("further requirement held in the first field")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}}))
        << person("Muster, Max", with(holds3, {{"Weiter1", "ADR"}})) << QStringList{};
    // This mirrors the row above: "ADR" is found in "Weiter2", and the empty "Weitere1" meets the
    // empty "Weiter1".
    QTest::newRow("further requirement held in the second field")
        << vehicle("Muster, Max", with(class3, {{"Weitere2", "ADR"}}))
        << person("Muster, Max", with(holds3, {{"Weiter2", "ADR"}})) << QStringList{};
    // An empty requirement is met only by an empty permit field.
    QTest::newRow("one requirement, that permit and an empty field")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}}))
        << person("Muster, Max", with(holds3, {{"Weiter2", "ADR"}})) << QStringList{};
    // "ADR" is found in "Weiter2", but the empty "Weitere2" finds no empty permit field, because
    // both permit fields hold text. The result is Unsuitable.
    QTest::newRow("one requirement, that permit beside another permit")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}}))
        << person("Muster, Max", with(holds3, {{"Weiter1", "Gabelstapler"}, {"Weiter2", "ADR"}}))
        << QStringList{Unsuitable};
    // Both requirements are empty, but neither permit field is. The empty text is found nowhere,
    // so permits held beyond what the vehicle asks for make the person unsuitable.
    QTest::newRow("no further requirement, two permits held")
        << vehicle("Muster, Max", class3)
        << person("Muster, Max", with(holds3, {{"Weiter1", "Gabelstapler"}, {"Weiter2", "ADR"}}))
        << QStringList{Unsuitable};
    // "ADR" is in neither permit field, while the empty second requirement alone would have been
    // met.
    QTest::newRow("further requirement missing")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}}))
        << person("Muster, Max", holds3) << QStringList{Unsuitable};
    // Requirement texts are compared with their letter case. "adr" does not meet "ADR", although
    // the empty "Weitere1" does find the empty "Weiter2".
    QTest::newRow("further requirement differs in letter case")
        << vehicle("Muster, Max", with(class3, {{"Weitere2", "ADR"}}))
        << person("Muster, Max", with(holds3, {{"Weiter1", "adr"}})) << QStringList{Unsuitable};
    // "ADR" is found, but "Kran" is in neither permit field, so one unmet requirement is enough
    // for Unsuitable.
    QTest::newRow("two further requirements, one held")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}, {"Weitere2", "Kran"}}))
        << person("Muster, Max", with(holds3, {{"Weiter1", "ADR"}})) << QStringList{Unsuitable};
    // The order does not matter. "ADR" is met by "Weiter2" and "Kran" by "Weiter1".
    QTest::newRow("two further requirements, both held")
        << vehicle("Muster, Max", with(class3, {{"Weitere1", "ADR"}, {"Weitere2", "Kran"}}))
        << person("Muster, Max", with(holds3, {{"Weiter1", "Kran"}, {"Weiter2", "ADR"}}))
        << QStringList{};
}

void TstDriverSuitability::warnings() {
    QFETCH(QVariantMap, vehicleValues);
    QFETCH(QVariantMap, personValues);
    QFETCH(QStringList, expected);

    Fixture f;
    // An unrelated person holding class 3 comes first, so the look-up has to pass over a row whose
    // name does not match. In the empty-driver rows, this row also shows that a named person is
    // not taken for the empty text.
    appendRecord(f.persons, person("Anders, Anna", {{"Klasse 3", true}}));
    appendRecord(f.persons, personValues);
    appendRecord(f.vehicles, vehicleValues);

    // The vehicle table holds this one row only, so it is the row that the check reads.
    QCOMPARE(driverWarnings(f.vehicles, f.persons), expected);
}

void TstDriverSuitability::firstOfTwoNamesakesDecides() {
    Fixture f;
    // Two persons share the same display name. Only the second one holds "Klasse 3".
    appendRecord(f.persons, person("Muster, Max"));
    appendRecord(f.persons, person("Muster, Max", {{"Klasse 3", true}}));
    appendRecord(f.vehicles, vehicle("Muster, Max", {{"Klasse", "Klasse 3"}}));
    // The first match decides. It lacks the class, so the result is Unsuitable, and the persons
    // cursor stays on it at row 0 instead of moving on to the second namesake.
    QCOMPARE(driverWarnings(f.vehicles, f.persons), QStringList{Unsuitable});
    QCOMPARE(f.persons.recNo(), 0);
}

void TstDriverSuitability::leavesPersonsOnTheMatchOrAtTheEnd() {
    Fixture f;
    for (const char* name : {"A, A", "B, B", "C, C"})
        appendRecord(f.persons, person(QString::fromUtf8(name)));
    appendRecord(f.vehicles, vehicle("B, B"));
    // The cursor starts on the first person, so the check has to move it to reach "B, B".
    f.persons.first();
    driverWarnings(f.vehicles, f.persons);
    // After a match, the persons table is left on the matched row.
    QCOMPARE(f.persons.asString("Anzeige"), QStringLiteral("B, B"));

    // The driver is changed to a name nobody has. The search then runs through all persons and
    // leaves the table at eof.
    f.vehicles.edit();
    f.vehicles.setValue("Fahrer", "X, X");
    f.vehicles.post();
    driverWarnings(f.vehicles, f.persons);
    QVERIFY(f.persons.eof());
}

void TstDriverSuitability::leavesAPersonBeingEditedAlone() {
    Fixture f;
    appendRecord(f.persons, person("A, A"));
    appendRecord(f.persons, person("B, B", {{"Klasse 3", true}}));
    appendRecord(f.vehicles, vehicle("A, A", {{"Klasse", "Klasse 3"}}));
    // The last person is put into edit mode with a change that a post would refuse, because the
    // surname is empty.
    f.persons.last();
    f.persons.edit();
    f.persons.setValue("Name", "");

    // The check still finds the first person and reports the missing class. The person being
    // edited keeps its unsaved change and stays current on row 1, so the check neither posts nor
    // moves that cursor.
    QCOMPARE(driverWarnings(f.vehicles, f.persons), QStringList{Unsuitable});
    QVERIFY(f.persons.isEditing());
    QCOMPARE(f.persons.recNo(), 1);
}

void TstDriverSuitability::vehicleListWithoutTheFieldsIsNotChecked() {
    TempFolder folder;
    // The full set of tables is created here, because this test opens its tables by name instead
    // of through the Fixture.
    folder.withTables();
    Table persons(folder.path(), QStringLiteral("Personen.db"));
    persons.open();
    // A list without the driver fields, as a free query may leave behind.
    Table users(folder.path(), QStringLiteral("xy.db"));
    users.open();
    appendRecord(users, {{"User", "admin"}});
    // A list with none of the driver fields gives an empty result and no error.
    QCOMPARE(driverWarnings(users, persons), QStringList{});
}

// No GUI application object is needed, because only tables are read and written.
QTEST_GUILESS_MAIN(TstDriverSuitability)
#include "tst_driversuitability.moc"
