#pragma once

#include "store/FieldDef.h"

#include <QStringList>

namespace qv {

class Connection;

// One table of the fleet: its file, the name of the SQL table inside the file,
// its fields in record order and the field lists that get an index.
struct TableDef {
    QString fileName;  // "Master.db", "Termine.DB", ...
    QString innerName; // the one SQL table inside the file: the base name
    FieldList fields;
    QList<QStringList> indexes;

    int fieldIndex(const QString& name) const;
};

namespace schema {

// The twelve tables in the order in which the main window declares them.
const QList<TableDef>& tables();
const TableDef* find(const QString& fileName); // case-insensitive, with or without ".db"

// Creates every missing table of the list in `folder`. Existing table files
// are refused: nothing is overwritten. Throws EngineError.
void createTables(const QString& folder);
// Creates the tables of the list that are missing in `folder` and returns how
// many it made; existing tables are left as they are.
int createMissingTables(const QString& folder);
// Creates one table file (must not exist yet).
void createTable(const QString& folder, const TableDef& def);
// Lays out the table in the file at `path`, which is new or empty (a file
// prepared to replace a table). Removes the file and throws EngineError on failure.
void createTableAt(const QString& path, const TableDef& def);

// A table file of an earlier version: its fields are the leading fields of
// `def`, and only fields that a later version appended are missing.
bool isEarlierLayout(const FieldList& found, const TableDef& def);
// Appends the fields that a table file of an earlier version lacks, in one
// transaction. False when the file needed nothing (or is no earlier layout).
// Throws EngineError.
bool addLaterFields(Connection& connection, const TableDef& def);
bool addLaterFields(const QString& path, const TableDef& def);
// The same for every table of the list in `folder`; returns how many changed.
int addLaterFieldsInFolder(const QString& folder);

// The positions of the template columns addressed by the list editor.
inline constexpr int TemplateMarke = 0;
inline constexpr int TemplateTyp = 1;
inline constexpr int TemplateModell = 2;
inline constexpr int TemplateTermin = 3;
inline constexpr int TemplateFuehrerschein = 4;
inline constexpr int TemplateStatus = 5;
inline constexpr int TemplateZustand = 6;
inline constexpr int TemplateAusgaben = 7;
inline constexpr int TemplateTreibstoff = 8;
inline constexpr int TemplateReparatur = 9;

} // namespace schema
} // namespace qv
