#include "backup/Backup.h"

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

} // namespace qv::backup
