#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

class TZipArchiver;

// Saving all table files of the program folder into the archive "daten.pd"
// of a backup folder, and restoring them from there. The caller closes its
// tables before and opens them again after; these steps only touch files.
namespace backup {

inline const QString ArchiveFileName = QStringLiteral("daten.pd");

// "*.mb", "*.db", "*.px", "*.val": the memo, table, index and validity files,
// in this order; they match without regard to letter case.
const QStringList& filePatterns();

// `backupFolder` + "/daten.pd".
QString archivePath(const QString& backupFolder);

// The archiver as saves and restores use it: compression level 5, existing
// files replaced, no messages of its own beyond failures, every table of the
// program checked before a restore replaces anything, and old journals kept
// away from restored tables.
void configureArchiver(TZipArchiver& archiver);

struct Outcome {
    bool ok = false;
    int files = 0;   // files saved or restored
    QString archive; // the archive's path
    QString error;   // German, when !ok
    // The archiver's message handler has shown `error` already; otherwise
    // the caller shows it.
    bool reported = false;
    // A restore: the members of the archive that are no files of the program
    // and were left out.
    QStringList skipped;
    // A save refused because of this damaged table (bare name): the caller
    // may offer the last good archive.
    QString damagedTable;
};

// "Nicht geladen wurden ..." for the members a restore left out; empty when none.
QString skippedMembersText(const QStringList& skipped);

// Checks every table of the program folder as a restore would check it in
// the archive. False with the bare name of the first damaged table in
// *table and a German message in *error.
bool checkTablesForSave(const QString& programFolder, QString* table, QString* error);

// Packs the table files of `programFolder` into `backupFolder`/daten.pd. The
// files are settled and held still while they are read, and every table must
// pass the check a restore makes, so that an archive is never replaced by one
// that cannot be restored; the old archive is replaced only by a complete,
// verified new one.
Outcome save(TZipArchiver& archiver, const QString& programFolder, const QString& backupFolder);

// Puts the table files of `backupFolder`/daten.pd into `programFolder`: all
// of them or none, and only after every table in the archive proved sound.
// Other files of the program folder stay as they are.
Outcome restore(TZipArchiver& archiver, const QString& programFolder, const QString& backupFolder);

// What a restore from `backupFolder` would bring, for the question before it.
struct ArchiveSummary {
    QString path;        // `backupFolder`/daten.pd
    bool exists = false; // a file of that name is there
    QDateTime written;   // when the archive was written (the file's time)
    QStringList tables;  // the table files it would replace, by bare name, sorted
    QString error;       // German, when the file is there but cannot be read
};
ArchiveSummary summarizeArchive(const QString& backupFolder);

// Before the program opens its tables: undoes a restore that a crash
// interrupted in the middle, so the tables are all of one state.
bool recoverProgramFolder(const QString& programFolder, QString* error);

} // namespace backup
} // namespace qv
