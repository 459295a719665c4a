/*
 * Defines the fixed set of tables that a data folder holds, one file per table, each with its
 * fields and indexes. The definitions are built once into a static list, and every lookup and
 * creation goes through tables(). createStatement and createTableAt turn a definition into CREATE
 * TABLE and CREATE INDEX statements inside one transaction, and remove the file again when that
 * fails. isEarlierLayout and addLaterFields recognise a file written with fewer fields and append
 * the missing columns with ALTER TABLE.
 */
#include "store/Schema.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QFile>

namespace qv {

// A case-insensitive linear search in which the first match wins. Returns -1 when no field has the
// name.
int TableDef::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace schema {

namespace {

// Builds a FieldDef in member order: name, type, size, required. typed leaves the size at 0.
FieldDef text(const char* name, int size, bool required = false) {
    return {QString::fromUtf8(name), FieldType::Text, size, required};
}
FieldDef typed(const char* name, FieldType type, bool required = false) {
    return {QString::fromUtf8(name), type, 0, required};
}

// Master, Archiv and Ergebnis all take their fields from here, so a change affects all three
// tables. The AutoInc field Index comes first.
FieldList masterFields() {
    return {
        typed("Index", FieldType::AutoInc),
        text("Kennzeichen", 15, true),
        text("Marke", 40),
        text("Modell", 80),
        text("Kennzeichnung", 60),
        text("Status", 50),
        text("Fahrgestell", 30),
        text("Fahrer", 80),
        text("Zustand", 60),
        text("Bereifung", 20),
        text("Klasse", 10),
        text("Weitere1", 100),
        text("Weitere2", 100),
        text("Sonstiges1", 200),
        text("Sonstiges2", 200),
        typed("Personen", FieldType::Logical),
        typed("Schwertrans", FieldType::Logical),
        text("Hubraum", 10),
        text("Treibstoff", 20),
        text("Leistung", 10),
        text("Erstzulassung", 15),
        text("Besitz", 15),
        typed("Bemerkungen", FieldType::Memo),
    };
}

// The order of this list is the order of tables(), which also sets the order of creation and the
// order of names in createTables' error message. Each entry holds a file name, the inner table
// name, the fields, and the indexes, each index being a list of columns.
QList<TableDef> buildTables() {
    QList<TableDef> t;
    t.append({QStringLiteral("Master.db"),
              QStringLiteral("Master"),
              masterFields(),
              {{QStringLiteral("Kennzeichen")}}});
    // The file names differ in the case of their extension, and they are passed to
    // tablefiles::locate exactly as written here.
    t.append({QStringLiteral("Termine.DB"),
              QStringLiteral("Termine"),
              {typed("Nummer", FieldType::AutoInc), text("Fahrzeug", 15, true),
               typed("Datum", FieldType::Date, true), text("Art", 100), text("Bemerkung", 255)},
              {{QStringLiteral("Fahrzeug")}}});
    // Steuer's index on Kennzeichen is the only one that createTableAt makes UNIQUE.
    t.append(
        {QStringLiteral("Steuer.db"),
         QStringLiteral("Steuer"),
         {text("Kennzeichen", 20), typed("Steuersatz", FieldType::Money), text("Steuernummer", 30),
          typed("Steuerdatum", FieldType::Date), typed("SteuerBemerkung", FieldType::Memo),
          typed("STErinnerung", FieldType::Logical), typed("STAuto", FieldType::Logical),
          text("Versicherer", 60), text("VNummer", 30), typed("Deckungssumme", FieldType::Money),
          typed("VErinnerung", FieldType::Logical), typed("VAuto", FieldType::Logical),
          text("VModus", 40), typed("VDatum", FieldType::Date),
          typed("VEigenschaften", FieldType::Memo), typed("Bemerkungen", FieldType::Memo),
          typed("STBetrag", FieldType::Integer), typed("VBetrag", FieldType::Integer)},
         {{QStringLiteral("Kennzeichen")}}});
    t.append(
        {QStringLiteral("Fahrtenbuch.db"),
         QStringLiteral("Fahrtenbuch"),
         {text("Fahrzeug", 15), typed("Abfahrt Datum", FieldType::Date), text("Abfahrt Zeit", 5),
          text("Abfahrt Ort", 60), typed("Ankunft Datum", FieldType::Date), text("Ankunft Zeit", 5),
          text("Ankunft Ort", 60), typed("Strecke (km)", FieldType::Number), text("Fahrzeit", 10),
          text("Bemerkung", 255)},
         {{QStringLiteral("Fahrzeug")}}});
    // Datum must stay the last field: laterFieldCount counts it as the one field that earlier
    // files lack.
    t.append({QStringLiteral("Tanken.db"),
              QStringLiteral("Tanken"),
              {text("Kennzeichen", 15), text("Fahrer", 60), typed("Km-Stand", FieldType::Integer),
               typed("Km", FieldType::Number), typed("Liter", FieldType::Number),
               typed("Durchschnitt", FieldType::Number), typed("Literpreis", FieldType::Money),
               typed("Betrag", FieldType::Money), typed("Datum", FieldType::Date)},
              {{QStringLiteral("Kennzeichen")}}});
    t.append({QStringLiteral("Reparatur.db"),
              QStringLiteral("Reparatur"),
              {text("Kennzeichen", 15), text("Fahrer", 160),
               typed("Kilometerstand", FieldType::Integer), text("Art der Reparatur", 255),
               typed("Kosten", FieldType::Money), typed("Reparaturtage", FieldType::Short),
               typed("Ausfallkosten", FieldType::Money), typed("Datum", FieldType::Date)},
              {{QStringLiteral("Kennzeichen")}}});
    // One index covers both columns, in the order Nummer then Fahrzeug. Zaehler, not Nummer, is
    // the AutoInc field.
    t.append({QStringLiteral("Kasse.db"),
              QStringLiteral("Kasse"),
              {typed("Nummer", FieldType::Integer), typed("Zaehler", FieldType::AutoInc),
               typed("Datum", FieldType::Date), text("Fahrzeug", 15), text("Art", 255),
               typed("Betrag", FieldType::Number), text("Bemerkung", 255)},
              {{QStringLiteral("Nummer"), QStringLiteral("Fahrzeug")}}});
    // An empty index list means createTableAt issues no CREATE INDEX.
    t.append({QStringLiteral("Personen.db"),
              QStringLiteral("Personen"),
              {text("Name", 80, true), text("Vorname", 60, true), text("Anzeige", 120),
               text("Geburt", 15), text("Firma", 15), typed("Klasse 1", FieldType::Logical),
               typed("Klasse 1a", FieldType::Logical), typed("Klasse 1b", FieldType::Logical),
               typed("Klasse 2", FieldType::Logical), typed("Klasse 3", FieldType::Logical),
               typed("Klasse 4", FieldType::Logical), typed("Klasse 5", FieldType::Logical),
               typed("KlPers", FieldType::Logical), typed("KlSchwer", FieldType::Logical),
               text("Weiter1", 80), text("Weiter2", 80), typed("Adresse", FieldType::Memo),
               typed("Sonstiges", FieldType::Memo)},
              {}});
    t.append({QStringLiteral("Vorlagen.DB"),
              QStringLiteral("Vorlagen"),
              {text("Marke", 100), text("Typ", 100), text("Modell", 100), text("Termin", 100),
               text("Führerschein", 100), text("Status", 100), text("Zustand", 100),
               text("Ausgaben", 100), text("Treibstoff", 100), text("Reparatur", 100)},
              {}});
    // The archive keeps the vehicle's own number: its counter is not the rowid.
    FieldList archive = masterFields();
    t.append({QStringLiteral("Archiv.db"), QStringLiteral("Archiv"), archive, {}});
    t.append({QStringLiteral("xy.db"),
              QStringLiteral("xy"),
              {text("User", 30), text("Passwort", 60)},
              {}});
    // Ergebnis also gets its own copy of masterFields, and counterIsRowId excludes it as well.
    t.append({QStringLiteral("Ergebnis.db"), QStringLiteral("Ergebnis"), masterFields(), {}});
    return t;
}

// Fixed tables get their counter as the rowid; the archive and the result
// table are copies whose counter values come from elsewhere.
bool counterIsRowId(const TableDef& def) {
    // Compares the exact inner name, case-sensitively.
    return def.innerName != QLatin1String("Archiv") && def.innerName != QLatin1String("Ergebnis");
}

// Columns follow the order of def.fields, which isEarlierLayout relies on when it compares a
// file's fields by position. declaredType receives true only for an AutoInc field in a table whose
// counter is the rowid.
QString createStatement(const TableDef& def) {
    QStringList columns;
    const bool rowIdCounter = counterIsRowId(def);
    for (const FieldDef& f : def.fields) {
        QString column = quoteIdentifier(f.name) + QLatin1Char(' ') +
                         declaredType(f, rowIdCounter && f.type == FieldType::AutoInc);
        if (f.required)
            column += QLatin1String(" NOT NULL");
        columns.append(column);
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteIdentifier(def.innerName), columns.join(QLatin1String(", ")));
}

// Fields that a later version appended to a table: a file of an earlier
// version lacks them. A refuelling got its date so that fuel costs can be
// placed in a month.
int laterFieldCount(const TableDef& def) {
    // Tanken is the only table with a later field, its last one, Datum.
    return def.innerName == QLatin1String("Tanken") ? 1 : 0;
}

} // namespace

// Accepts a file whose fields are exactly a leading part of def.fields and lack at most
// laterFieldCount of them. Names are compared ignoring case, types exactly. For Tanken: 8 matching
// fields leave 1 missing, giving true; 7 leave 2, giving false; 9 leave 0, giving false.
bool isEarlierLayout(const FieldList& found, const TableDef& def) {
    const qsizetype missing = def.fields.size() - found.size();
    if (missing <= 0 || missing > laterFieldCount(def))
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found[i].name.compare(def.fields[i].name, Qt::CaseInsensitive) != 0 ||
            found[i].type != def.fields[i].type)
            return false;
    }
    return true;
}

// The layout is read from the file, and a file that is not an earlier layout returns false
// untouched. The ALTER statements use the file's own inner name, and commit is reached only after
// every missing column has been added.
bool addLaterFields(Connection& connection, const TableDef& def) {
    const tablefiles::Layout layout = tablefiles::readLayout(connection);
    if (!isEarlierLayout(layout.fields, def))
        return false;
    Transaction transaction(connection);
    for (qsizetype i = layout.fields.size(); i < def.fields.size(); ++i) {
        const FieldDef& field = def.fields[i];
        connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(quoteIdentifier(layout.innerName), quoteIdentifier(field.name),
                                 declaredType(field)));
    }
    transaction.commit();
    return true;
}

bool addLaterFields(const QString& path, const TableDef& def) {
    // The read-write connection lives only for this call.
    Connection connection(path, Connection::Mode::ReadWrite);
    return addLaterFields(connection, def);
}

// Counts the files that gained columns. Absent files are skipped, and a current or unrecognised
// layout adds nothing. An EngineError from any file stops the loop.
int addLaterFieldsInFolder(const QString& folder) {
    int changed = 0;
    for (const TableDef& def : tables()) {
        const QString path = tablefiles::locate(folder, def.fileName);
        if (!path.isEmpty() && addLaterFields(path, def))
            ++changed;
    }
    return changed;
}

const QList<TableDef>& tables() {
    // A function-local static, so it is built once on first use. References from tables() and
    // pointers from find stay valid for the rest of the program.
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef* find(const QString& fileName) {
    // Matches the base name of the given file against the inner names, not the file names,
    // ignoring case.
    const QString base = tablefiles::baseName(fileName);
    for (const TableDef& def : tables()) {
        if (def.innerName.compare(base, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

void createTable(const QString& folder, const TableDef& def) {
    // An existing table file is never overwritten: the call throws before opening anything.
    if (!tablefiles::locate(folder, def.fileName).isEmpty())
        throw EngineError(QStringLiteral("Die Tabelle „%1“ gibt es in „%2“ schon; sie wird nicht "
                                         "überschrieben.")
                              .arg(def.fileName, QDir::toNativeSeparators(folder)));
    createTableAt(QDir(folder).filePath(def.fileName), def);
}

void createTableAt(const QString& path, const TableDef& def) {
    // The connection is destroyed when the try block is left, before the handler runs. This closes
    // the file before it is removed, so a failed creation leaves no partial file behind.
    try {
        Connection connection(path, Connection::Mode::Create);
        Transaction transaction(connection);
        connection.exec(createStatement(def));
        // Numbers the indexes within one table: Kasse's only index is named Kasse_idx0, and a
        // second would be Kasse_idx1.
        int n = 0;
        for (const QStringList& index : def.indexes) {
            QStringList columns;
            for (const QString& c : index)
                columns.append(quoteIdentifier(c));
            const bool unique = def.innerName == QLatin1String("Steuer");
            connection.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                                     quoteIdentifier(def.innerName + QLatin1String("_idx") +
                                                     QString::number(n++)),
                                     quoteIdentifier(def.innerName),
                                     columns.join(QLatin1String(", "))));
        }
        transaction.commit();
    } catch (const EngineError&) {
        QFile::remove(path);
        throw;
    }
}

int createMissingTables(const QString& folder) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw EngineError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(folder)));
    int made = 0;
    for (const TableDef& def : tables()) {
        // Only missing tables are created, and existing files are left as they are
        // (addLaterFieldsInFolder updates those). Because locate has just come back empty,
        // createTable's own check passes here.
        if (tablefiles::locate(folder, def.fileName).isEmpty()) {
            createTable(folder, def);
            ++made;
        }
    }
    return made;
}

void createTables(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw EngineError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(folder)));
    // Every table is checked before any is created: if even one file exists, the call throws and
    // lists all existing file names, and nothing is created.
    QStringList existing;
    for (const TableDef& def : tables()) {
        if (!tablefiles::locate(folder, def.fileName).isEmpty())
            existing.append(def.fileName);
    }
    if (!existing.isEmpty())
        throw EngineError(
            QStringLiteral("In „%1“ gibt es schon Tabellen (%2); sie werden nicht "
                           "überschrieben.")
                .arg(QDir::toNativeSeparators(folder), existing.join(QLatin1String(", "))));
    for (const TableDef& def : tables())
        createTable(folder, def);
}

} // namespace schema
} // namespace qv
