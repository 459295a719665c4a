/*
 * Saves the table files of a program folder into the archive daten.pd of a backup folder and
 * restores them, both through a TZipArchiver set up by configureArchiver. A save rebuilds the
 * archiver's file specs from filePatterns, holds the table files still, checks every file as a
 * restore would, and only then calls Add. A restore points the archiver at the archive and calls
 * Extract. Both turn the archiver's final state into an Outcome through outcomeOf.
 * summarizeArchive reads the archive with libzip directly to list the tables a restore would
 * bring.
 */
#include "backup/Backup.h"

#include "backup/FileMask.h"
#include "backup/LibZip.h"
#include "backup/MemberName.h"
#include "backup/TZipArchiver.h"
#include "backup/TableFileCare.h"
#include "backup/TableMemberCheck.h"

#include <QDir>
#include <QFileInfo>

namespace qv::backup {

namespace {

QString noFolderMessage() {
    return QStringLiteral("Es ist kein Sicherungsordner angegeben.");
}

// Compares only the file name of each target, not its folder; an empty list gives false.
bool containsProgramTable(const QStringList& targets) {
    for (const QString& target : targets) {
        if (isProgramTable(QFileInfo(target).fileName()))
            return true;
    }
    return false;
}

// Installed as the archiver's replace guard. Targets without a single program table are refused
// with this reason before tablecare prepares anything, so an empty target list is refused too.
bool guardReplacement(const QStringList& targets, QString* error) {
    if (!containsProgramTable(targets)) {
        *error = QStringLiteral("es enthält keine Tabelle von QV-Pendrova");
        return false;
    }
    return tablecare::prepareForReplacement(targets, error);
}

// The file count is kept only when the archiver did not fail, so a partial count never appears
// beside a failure; reported follows the failure flag, since the archiver's handler has already
// shown a failure.
Outcome outcomeOf(const TZipArchiver& archiver, int files) {
    Outcome outcome;
    outcome.archive = archiver.ArchiveName();
    outcome.ok = !archiver.Failed();
    outcome.files = outcome.ok ? files : 0;
    outcome.error = archiver.LastError();
    outcome.reported = !outcome.ok;
    outcome.skipped = archiver.SkippedMembers();
    return outcome;
}

// Names the previous archive only when a file still exists at that path; otherwise it says just
// that nothing was saved.
QString keptArchiveText(const QString& archive) {
    if (QFileInfo(archive).isFile())
        return QStringLiteral(". Es wurde nichts gesichert; die bisherige Sicherung „%1“ bleibt "
                              "unverändert.")
            .arg(QDir::toNativeSeparators(archive));
    return QStringLiteral(". Es wurde nichts gesichert.");
}

// ok stays false, files stays 0 and reported stays false, so the caller shows the message itself.
Outcome failure(const QString& archive, const QString& message) {
    Outcome outcome;
    outcome.archive = archive;
    outcome.error = message;
    return outcome;
}

} // namespace

// Built once on first call and returned by reference, so every caller shares one list.
const QStringList& filePatterns() {
    static const QStringList patterns = {QStringLiteral("*.mb"), QStringLiteral("*.db"),
                                         QStringLiteral("*.px"), QStringLiteral("*.val")};
    return patterns;
}

QString archivePath(const QString& backupFolder) {
    return backupFolder + QLatin1Char('/') + ArchiveFileName;
}

void configureArchiver(TZipArchiver& archiver) {
    archiver.SetCompressionLevel(5);
    archiver.SetExtractOptions(TZipArchiver::ExtractOverwrite);
    archiver.SetVerbose(false);
    archiver.SetTrace(false);
    archiver.SetMemberValidator(prepareTableMember);
    archiver.SetMemberFilter(isRestorableMember);
    archiver.SetReplaceGuard(guardReplacement);
}

// Shows at most kShown names and replaces control and format characters with U+FFFD, so a member
// name cannot break or reorder the message; for 12 skipped members it lists 10 names and adds "
// und 2 weitere".
QString skippedMembersText(const QStringList& skipped) {
    if (skipped.isEmpty())
        return {};
    constexpr int kShown = 10;
    QStringList names;
    for (const QString& name : skipped.mid(0, kShown)) {
        QString printable = name;
        for (QChar& c : printable) {
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = QChar(0xFFFD);
        }
        names.append(QStringLiteral("„%1“").arg(printable));
    }
    QString text = QStringLiteral("Nicht geladen wurden %1 Dateien des Archivs, die keine Tabellen "
                                  "von QV-Pendrova sind: %2")
                       .arg(skipped.size())
                       .arg(names.join(QStringLiteral(", ")));
    if (skipped.size() > kShown)
        text += QStringLiteral(" und %1 weitere").arg(skipped.size() - kShown);
    return text + QLatin1Char('.');
}

bool checkTablesForSave(const QString& programFolder, QString* table, QString* error) {
    // Every file of the folder, sorted by name, goes to checkTableMember, so the first failing
    // file in name order is the one reported.
    const QStringList files = QDir(programFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QString reason;
        if (checkTableMember(name, QDir(programFolder).filePath(name), &reason))
            continue;
        *table = name;
        *error = QStringLiteral("Die Tabelle „%1“ ist beschädigt: %2. Aus einer Sicherung mit "
                                "dieser Tabelle ließe sich nichts laden")
                     .arg(name, reason);
        return false;
    }
    return true;
}

// The specs are cleared before being rebuilt because the archiver keeps them between calls; they
// are cleared again on each refusal, so the archiver is not left pointing at the folder.
Outcome save(TZipArchiver& archiver, const QString& programFolder, const QString& backupFolder) {
    const QString archive = archivePath(backupFolder);
    if (backupFolder.isEmpty())
        return failure(archive, noFolderMessage());
    archiver.FileSpecs().clear();
    archiver.SetArchiveName(archive);
    archiver.SetExtractBaseDir(programFolder);
    for (const QString& pattern : filePatterns())
        archiver.FileSpecs().append(programFolder + QLatin1Char('/') + pattern);

    // held lives until the function returns, so the files stay held through both the check and
    // Add, and the files checked are the files packed.
    tablecare::HeldTableFiles held;
    QString error;
    if (!held.hold(programFolder, &error)) {
        archiver.FileSpecs().clear();
        return failure(archive, error + QStringLiteral(". Es wurde nichts gesichert."));
    }
    QString damaged;
    // The check runs before Add, so a damaged table leaves any existing archive untouched, and the
    // bare name goes back to the caller in damagedTable.
    if (!checkTablesForSave(programFolder, &damaged, &error)) {
        archiver.FileSpecs().clear();
        Outcome outcome = failure(archive, error + keptArchiveText(archive));
        outcome.damagedTable = damaged;
        return outcome;
    }
    const int files = archiver.Add();
    return outcomeOf(archiver, files);
}

Outcome restore(TZipArchiver& archiver, const QString& programFolder, const QString& backupFolder) {
    const QString archive = archivePath(backupFolder);
    if (backupFolder.isEmpty())
        return failure(archive, noFolderMessage());
    archiver.SetArchiveName(archive);
    archiver.SetExtractBaseDir(programFolder);
    // Unlike save, the specs are the bare patterns, not paths qualified by the program folder.
    archiver.FileSpecs() = filePatterns();
    const int files = archiver.Extract();
    return outcomeOf(archiver, files);
}

bool recoverProgramFolder(const QString& programFolder, QString* error) {
    return TZipArchiver::RecoverInterruptedExtract(programFolder, error);
}

// Without a file only path and exists are set. An archive libzip cannot open yields the error
// text. Unreadable members are skipped, and names are reduced by bareMemberName, kept only when
// non-empty, matching a pattern and not already listed, so a table stored twice appears once.
ArchiveSummary summarizeArchive(const QString& backupFolder) {
    ArchiveSummary summary;
    summary.path = archivePath(backupFolder);
    const QFileInfo file(summary.path);
    summary.exists = file.isFile();
    if (!summary.exists)
        return summary;
    summary.written = file.lastModified();
    QString error;
    libzip::Archive archive = libzip::open(summary.path, ZIP_RDONLY, &error);
    if (!archive) {
        summary.error = QStringLiteral("Das Archiv „%1“ ist beschädigt oder kein Zip-Archiv (%2).")
                            .arg(QDir::toNativeSeparators(summary.path), error);
        return summary;
    }
    QList<FileMask> masks;
    for (const QString& pattern : filePatterns())
        masks.append(FileMask::parse(pattern));
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        libzip::MemberInfo info;
        if (!libzip::memberInfo(archive.get(), zip_uint64_t(i), &info, &error))
            continue;
        const QString bare = bareMemberName(info.storedName);
        if (!bare.isEmpty() && matchesAnyPattern(masks, bare) && !summary.tables.contains(bare))
            summary.tables.append(bare);
    }
    summary.tables.sort(Qt::CaseInsensitive);
    return summary;
}

} // namespace qv::backup
