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

bool containsProgramTable(const QStringList& targets) {
    for (const QString& target : targets) {
        if (isProgramTable(QFileInfo(target).fileName()))
            return true;
    }
    return false;
}

bool guardReplacement(const QStringList& targets, QString* error) {
    if (!containsProgramTable(targets)) {
        *error = QStringLiteral("es enthält keine Tabelle von QV-Pendrova");
        return false;
    }
    return tablecare::prepareForReplacement(targets, error);
}

Outcome outcomeOf(const TZipArchiver& archiver, int files) {
    Outcome outcome;
    outcome.archive = archiver.ArchiveName();
    outcome.ok = !archiver.Failed();
    outcome.files = outcome.ok ? files : 0;
    outcome.error = archiver.LastError();
    outcome.reported = !outcome.ok;
    return outcome;
}

Outcome failure(const QString& archive, const QString& message) {
    Outcome outcome;
    outcome.archive = archive;
    outcome.error = message;
    return outcome;
}

} // namespace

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
    archiver.SetMemberValidator(checkTableMember);
    archiver.SetReplaceGuard(guardReplacement);
}

Outcome save(TZipArchiver& archiver, const QString& programFolder, const QString& backupFolder) {
    const QString archive = archivePath(backupFolder);
    if (backupFolder.isEmpty())
        return failure(archive, noFolderMessage());
    archiver.FileSpecs().clear();
    archiver.SetArchiveName(archive);
    archiver.SetExtractBaseDir(programFolder);
    for (const QString& pattern : filePatterns())
        archiver.FileSpecs().append(programFolder + QLatin1Char('/') + pattern);

    tablecare::HeldTableFiles held;
    QString error;
    if (!held.hold(programFolder, &error)) {
        archiver.FileSpecs().clear();
        return failure(archive, error + QStringLiteral(". Es wurde nichts gesichert."));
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
    archiver.FileSpecs() = filePatterns();
    const int files = archiver.Extract();
    return outcomeOf(archiver, files);
}

bool recoverProgramFolder(const QString& programFolder, QString* error) {
    return TZipArchiver::RecoverInterruptedExtract(programFolder, error);
}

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
