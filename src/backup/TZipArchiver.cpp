/*
 * Archive component built on libzip, with two operations. Add collects the source files and writes
 * them into a temporary sibling of the target. It then reads that file back as a restore would,
 * syncs it and renames it over the old archive. Extract first undoes an interrupted extract
 * through the folder's journal, then plans the matching members and checks the size and name-clash
 * limits. Each member goes into a prepared file registered with a FileSetReplacement, while a
 * validator checks the prepared files on worker threads; after the before-replace callback agrees,
 * the replacement commits them together. Both operations return the number of files handled or 0,
 * and put errors into m_lastError and the message handler through fail().
 */
#include "backup/TZipArchiver.h"

#include "backup/ByteProgress.h"
#include "backup/DurableFile.h"
#include "backup/FileMask.h"
#include "backup/FileSetReplacement.h"
#include "backup/FolderLock.h"
#include "backup/LibZip.h"
#include "backup/MemberName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <vector>

namespace qv {

namespace {

// The component's own texts, as callers and users know them.
const QString kNoFilesToZip = QStringLiteral("Error - no files to zip");
const QString kNoZipFile = QStringLiteral("Error - no zip file specified");
const QString kNoValidEntries = QStringLiteral("No valid zip entries found");

constexpr qint64 kHeaderSearchLimit = 60000;

// Paths in messages use the platform's separators.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Clears the running flag however an operation ends (a handler may throw).
class RunningScope {
public:
    // Add and Extract test this flag, so a handler that calls back into them during a running
    // operation gets 0 instead of a nested run.
    explicit RunningScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningScope() { m_flag = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& m_flag;
};

// Removes a file on scope exit unless released.
class RemoveOnExit {
public:
    // An empty path marks the guard as released.
    explicit RemoveOnExit(QString path) : m_path(std::move(path)) {}
    ~RemoveOnExit() {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void release() { m_path.clear(); }

private:
    QString m_path;
};

qint64 totalSize(const QList<SourceFile>& files) {
    qint64 total = 0;
    for (const SourceFile& file : files)
        total += file.size;
    return total;
}

// ---- Add -------------------------------------------------------------------

struct WriteProgress {
    ByteProgress* progress;
    qint64 bytes;
};

// Maps libzip's fraction of the close onto the bytes written. With 10 MB of sources, 0.5 moves to
// 5 MB, the first half of Add's progress range of twice the byte total.
void onWriteProgress(zip_t*, double fraction, void* state) {
    auto* write = static_cast<WriteProgress*>(state);
    write->progress->moveTo(qint64(fraction * double(write->bytes)));
}

// Creates the archive at `path`, failing if a file already exists there, and queues each source
// under its bare name. The data is read and compressed only in zip_close.
bool writeArchive(const QString& path, const QList<SourceFile>& files, int level,
                  ByteProgress& progress, QString* error) {
    libzip::Archive archive = libzip::open(path, ZIP_CREATE | ZIP_EXCL, error);
    if (!archive)
        return false;
    for (const SourceFile& file : files) {
        // Offset 0 with length -1 takes the whole file as it is when the close reads it.
        zip_source_t* source =
            zip_source_file(archive.get(), libzip::nativePath(file.path).constData(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), file.bareName.toUtf8().constData(), source,
                                  ZIP_FL_ENC_UTF_8)
                   : -1;
        // A null source also ends here, because index is then -1.
        if (index < 0) {
            *error =
                QStringLiteral("%1: %2").arg(shown(file.path), libzip::errorText(archive.get()));
            zip_source_free(source);
            return false;
        }
        // Level 0 stores the data uncompressed; levels 1 to 9 deflate at that level.
        const zip_int32_t method = level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), method,
                                     zip_uint32_t(level)) != 0) {
            *error = libzip::errorText(archive.get());
            return false;
        }
    }
    WriteProgress state{&progress, totalSize(files)};
    // The callback fires each time the close advances by at least 0.1 %; `state` lives on this
    // stack frame, so it must outlive zip_close.
    zip_register_progress_callback_with_state(archive.get(), 0.001, onWriteProgress, nullptr,
                                              &state);
    // The files are read here; one that vanished or cannot be read fails the close.
    if (zip_close(archive.get()) != 0) {
        *error = libzip::errorText(archive.get());
        return false;
    }
    // On success zip_close has freed the archive, so the handle is only released, not closed
    // again.
    archive.release();
    // Brings the progress to the full write share even if the last callback came below 1.0.
    progress.moveTo(state.bytes);
    return true;
}

// Reads the new archive back as a restore would: consistent directory, the
// expected bare names, every member complete with a matching CRC.
bool verifyArchive(const QString& path, const QList<SourceFile>& files, ByteProgress& progress,
                   QString* error) {
    // ZIP_CHECKCONS makes libzip check the central directory against the local headers on opening.
    libzip::Archive archive = libzip::open(path, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive)
        return false;
    // With the count equal, removing each stored name from the set fails on a duplicate or a stray
    // name, so every expected name appears exactly once.
    if (zip_get_num_entries(archive.get(), 0) != files.size()) {
        *error = QStringLiteral("falsche Zahl von Einträgen");
        return false;
    }
    QSet<QString> expected;
    for (const SourceFile& file : files)
        expected.insert(file.bareName);
    for (zip_uint64_t index = 0; index < zip_uint64_t(files.size()); ++index) {
        libzip::MemberInfo info;
        if (!libzip::memberInfo(archive.get(), index, &info, error))
            return false;
        if (!expected.remove(info.storedName)) {
            *error = QStringLiteral("unerwarteter Eintrag „%1“").arg(info.storedName);
            return false;
        }
        // The data is only counted; reading each member to the end is what checks its CRC. This
        // fills the second half of Add's progress.
        const auto count = [&](const char*, qint64 length, QString*) {
            progress.advance(length);
            return true;
        };
        if (!libzip::readMember(archive.get(), index, count, error)) {
            *error = QStringLiteral("„%1“: %2").arg(info.storedName, *error);
            return false;
        }
    }
    return true;
}

// Saves never touch the old archive before the final rename, which is why the message can promise
// that it is unchanged.
QString saveFailedMessage(const QString& archive, const QString& reason) {
    return QStringLiteral("Die Sicherung „%1“ konnte nicht geschrieben werden: %2. "
                          "Eine bisherige Sicherung bleibt unverändert.")
        .arg(shown(archive), reason);
}

// ---- Extract ---------------------------------------------------------------

struct PlannedMember {
    zip_uint64_t index = 0;
    QString bareName;
    qint64 size = 0;
    QDateTime modified;
    bool superseded = false; // a later member has the same name: checked, not written
};

// Hidden names are those of the extract's own bookkeeping (journal, prepared
// and kept files) and never come from an archive; a control character has no
// place in a file name.
bool isWritableName(const QString& bareName) {
    // A leading dot is refused outright.
    if (bareName.startsWith(QLatin1Char('.')))
        return false;
    return std::none_of(bareName.begin(), bareName.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// Lists the members to extract in archive order. Those failing the masks, the name rules or the
// filter go into `skipped` under their stored names. Members with an empty bare name are passed
// over without being listed. On a read error the list is empty and `error` holds the cause.
QList<PlannedMember> planMembers(zip_t* archive, const QList<FileMask>& patterns,
                                 const TZipArchiver::MemberFilter& filter, QStringList* skipped,
                                 QString* error) {
    QList<PlannedMember> plan;
    QHash<QString, qsizetype> latestByName;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        libzip::MemberInfo info;
        if (!libzip::memberInfo(archive, zip_uint64_t(index), &info, error))
            return {};
        const QString bareName = bareMemberName(info.storedName);
        if (bareName.isEmpty())
            continue;
        if ((!patterns.isEmpty() && !matchesAnyPattern(patterns, bareName)) ||
            !isWritableName(bareName) || (filter && !filter(bareName))) {
            skipped->append(info.storedName);
            continue;
        }
        // Names that differ only in case count as the same name. With "a.db" and later "A.DB", the
        // first is marked superseded and only the later one is written.
        const QString key = bareName.toCaseFolded();
        if (latestByName.contains(key))
            plan[latestByName.value(key)].superseded = true;
        latestByName.insert(key, plan.size());
        // A negative size from the archive counts as 0 for the expansion limit and the ordering.
        plan.append(
            {zip_uint64_t(index), bareName, std::max<qint64>(info.size, 0), info.modified, false});
    }
    return plan;
}

// The files already in the folder by case-folded name: a member "MASTER.DB"
// replaces "Master.db" rather than standing beside it, since tables are
// found without regard to case.
QHash<QString, QString> existingFilesByFoldedName(const QString& folder) {
    QHash<QString, QString> files;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        files.insert(name.toCaseFolded(), name);
    return files;
}

// An existing file or link with the exact name wins. Otherwise a file differing only in case is
// reused: member "MASTER.DB" in a folder holding "Master.db" targets "Master.db". With neither,
// the bare name itself is used.
QString targetPath(const QString& folder, const QString& bareName,
                   const QHash<QString, QString>& existing) {
    const QString exact = QDir(folder).filePath(bareName);
    const QFileInfo exactInfo(exact);
    if (exactInfo.exists() || exactInfo.isSymLink())
        return exact;
    return QDir(folder).filePath(existing.value(bareName.toCaseFolded(), bareName));
}

// Two files of the folder whose names differ only in letter case: which of
// them a member should replace cannot be told.
QStringList caseTwins(const QString& folder, const QString& bareName) {
    QStringList twins;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // The second test requires full case folding to agree as well, on top of the
        // case-insensitive comparison.
        if (name.compare(bareName, Qt::CaseInsensitive) == 0 &&
            name.toCaseFolded() == bareName.toCaseFolded())
            twins.append(name);
    }
    // A single match is the normal case and yields an empty list.
    return twins.size() > 1 ? twins : QStringList();
}

bool pathExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A write that failed for want of space (or of an allowed file size) is the
// disk's fault, not the archive's.
bool isOutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

enum class ExtractFailure { None, Archive, Disk };

// Writes one member into `path`. Disk means the file could not be opened or written, and Archive
// means the member's data could not be read; callers word the message by that difference.
ExtractFailure extractToFile(zip_t* archive, const PlannedMember& member, const QString& path,
                             ByteProgress& progress, QString* error) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = out.errorString();
        return ExtractFailure::Disk;
    }
    bool diskFailed = false;
    // Records that the fault was the disk's, so the caller's readMember failure is reported as
    // Disk, not Archive.
    const auto writeFailed = [&](QString* writeError) {
        diskFailed = true;
        *writeError =
            isOutOfSpace(errno)
                ? QStringLiteral("auf dem Datenträger ist nicht genug Platz für „%1“")
                      .arg(shown(path))
                : QStringLiteral("Schreibfehler in „%1“: %2").arg(shown(path), out.errorString());
        return false;
    };
    const auto write = [&](const char* data, qint64 length, QString* writeError) {
        // errno is reset first so that isOutOfSpace sees only this write's error.
        errno = 0;
        if (out.write(data, length) != length)
            return writeFailed(writeError);
        progress.advance(length);
        return true;
    };
    if (!libzip::readMember(archive, member.index, write, error))
        return diskFailed ? ExtractFailure::Disk : ExtractFailure::Archive;
    errno = 0;
    // Data that is still buffered can still fail for want of space, so the flush is checked like a
    // write.
    if (!out.flush()) {
        writeFailed(error);
        return ExtractFailure::Disk;
    }
    // Not synced here: the replacement syncs all files once, at the end.
    if (member.modified.isValid())
        out.setFileTime(member.modified, QFileDevice::FileModificationTime);
    return ExtractFailure::None;
}

QString unchanged() {
    return QStringLiteral(" Es wurde nichts verändert.");
}

// Checks extracted members on worker threads while the next ones are being
// extracted; a large table's check then costs little extra time.
class MemberChecks {
public:
    struct Refusal {
        QString bareName;
        QString reason;
    };

    explicit MemberChecks(TZipArchiver::MemberValidator validate)
        : m_validate(std::move(validate)) {}
    // Waits for the checks still running (their files must stay until then).
    ~MemberChecks() = default;

    // Without a validator nothing is checked and every member passes.
    void start(const QString& bareName, const QString& path) {
        if (!m_validate)
            return;
        Check check;
        check.bareName = bareName;
        // The task gets its own copies of the validator and names. An empty result means accepted,
        // so an empty reason from a refusing validator is replaced by a fixed word.
        check.result = std::async(std::launch::async, [validate = m_validate, bareName, path] {
            QString reason;
            if (validate(bareName, path, &reason))
                return QString();
            return reason.isEmpty() ? QStringLiteral("ungeeignet") : reason;
        });
        m_checks.push_back(std::move(check));
    }

    // The first refused member among the finished checks, or with `wait`
    // among all of them.
    std::optional<Refusal> firstRefusal(bool wait) {
        // Refusals are returned in the order the checks were started. Without `wait`, a check that
        // is still running is passed over and looked at again on the next call.
        for (Check& check : m_checks) {
            if (!check.done && (wait || check.result.wait_for(std::chrono::seconds(0)) ==
                                            std::future_status::ready)) {
                check.reason = check.result.get();
                check.done = true;
            }
            if (check.done && !check.reason.isEmpty())
                return Refusal{check.bareName, check.reason};
        }
        return std::nullopt;
    }

private:
    struct Check {
        QString bareName;
        std::future<QString> result;
        bool done = false;
        QString reason;
    };
    TZipArchiver::MemberValidator m_validate;
    std::vector<Check> m_checks;
};

// The largest members first, so that their checks run while the smaller
// ones are extracted.
QList<PlannedMember> largestFirst(QList<PlannedMember> plan) {
    // The sort is stable, so members of equal size keep their archive order and the superseded
    // marks keep their meaning.
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedMember& a, const PlannedMember& b) {
        return a.size > b.size;
    });
    return plan;
}

} // namespace

// ---- TZipArchiver ----------------------------------------------------------

TZipArchiver::TZipArchiver() = default;

// No folder means nothing to recover, which counts as success. A failed recovery reports its
// reason only when `error` is not null.
bool TZipArchiver::RecoverInterruptedExtract(const QString& folder, QString* error) {
    if (!QFileInfo(folder).isDir())
        return true;
    const FolderLock lock(folder);
    QString reason;
    if (!FileSetReplacement::recover(QDir(folder).filePath(ExtractJournalName), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // Leftovers are removed only while the lock is held, so files another run in the folder may
    // still need are not touched.
    if (lock.isLocked())
        FileSetReplacement::removeLeftovers(folder);
    return true;
}

void TZipArchiver::SetArchiveName(const QString& archiveName) {
    m_archiveName = archiveName;
    // The name is kept even when the file has no local header near its start; the user is only
    // told.
    if (QFileInfo(archiveName).isFile() && !libzip::hasLocalHeader(archiveName, kHeaderSearchLimit))
        inform(kNoValidEntries);
}

void TZipArchiver::SetCompressionLevel(int level) {
    // Out-of-range levels are clamped: -1 becomes 0 and 12 becomes 9.
    m_compressionLevel = std::clamp(level, 0, 9);
}

int TZipArchiver::Add() {
    if (m_running)
        return 0;
    RunningScope running(m_running);
    m_lastError.clear();
    return runAdd();
}

int TZipArchiver::Extract() {
    if (m_running)
        return 0;
    RunningScope running(m_running);
    m_lastError.clear();
    return runExtract();
}

// Checks are made in order: specs, archive name, matching sources, an existing folder. Only then
// is anything written.
int TZipArchiver::runAdd() {
    if (m_fileSpecs.isEmpty()) {
        fail(kNoFilesToZip);
        return 0;
    }
    if (m_archiveName.isEmpty()) {
        fail(kNoZipFile);
        return 0;
    }
    // The file specs are used up by this call, even if it fails later on, so each Add needs them
    // set again.
    const QStringList masks = std::exchange(m_fileSpecs, {});
    const QString archive = QFileInfo(m_archiveName).absoluteFilePath();
    const SourceFileList sources = collectSourceFiles(masks, archive);
    if (!sources.error.isEmpty()) {
        fail(saveFailedMessage(archive, sources.error));
        return 0;
    }
    if (sources.files.isEmpty()) {
        fail(saveFailedMessage(
            archive,
            QStringLiteral("keine Datei passt zu „%1“").arg(masks.join(QStringLiteral("“, „")))));
        return 0;
    }
    const QString folder = QFileInfo(archive).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        fail(saveFailedMessage(
            archive, QStringLiteral("der Ordner „%1“ existiert nicht").arg(shown(folder))));
        return 0;
    }

    // Written and checked under a temporary name in the target folder, so
    // the final rename replaces the old archive in one step. Another save
    // into the folder waits; what an interrupted one left is removed.
    const FolderLock lock(folder);
    // Only leftovers belonging to this archive's name are removed.
    if (lock.isLocked())
        FileSetReplacement::removeLeftovers(folder, QFileInfo(archive).fileName());
    // A sibling in the same folder keeps the final replaceFile a rename on one file system.
    const QString temporary = durable::uniqueSiblingName(archive, QStringLiteral("part"));
    RemoveOnExit cleanup(temporary);
    const qint64 bytes = totalSize(sources.files);
    // Writing and verifying each account for one byte total.
    ByteProgress progress(m_onProgress, 2 * bytes);
    progress.start();
    if (m_trace) {
        for (const SourceFile& file : sources.files)
            inform(QStringLiteral("Hinzufügen: %1").arg(file.bareName));
    }
    QString error;
    if (!writeArchive(temporary, sources.files, m_compressionLevel, progress, &error)) {
        fail(saveFailedMessage(archive, error));
        return 0;
    }
    if (!verifyArchive(temporary, sources.files, progress, &error)) {
        fail(saveFailedMessage(archive,
                               QStringLiteral("das neue Archiv ist fehlerhaft (%1)").arg(error)));
        return 0;
    }
    // The new file takes over the old archive's permissions before it replaces it.
    durable::adoptPermissions(temporary, archive);
    if (!durable::syncFile(temporary, &error) ||
        !durable::replaceFile(temporary, archive, &error)) {
        fail(saveFailedMessage(archive, error));
        return 0;
    }
    // After the rename the temporary name no longer denotes our file, so it must not be removed.
    cleanup.release();
    // Some network file systems refuse to sync a folder; the rename is done.
    durable::syncFolder(folder, nullptr);
    progress.finish();
    // The count is that of the source files archived, returned to the caller.
    const int count = int(sources.files.size());
    if (m_verbose)
        inform(QStringLiteral("%1 Dateien in „%2“ gesichert.").arg(count).arg(shown(archive)));
    return count;
}

// Nothing in the folder is replaced before the final commit, and every failure until then ends
// with the note that nothing changed.
int TZipArchiver::runExtract() {
    const QFileInfo archiveInfo(m_archiveName);
    if (m_archiveName.isEmpty() || !archiveInfo.isFile()) {
        fail(kNoZipFile);
        return 0;
    }
    const QString archive = archiveInfo.absoluteFilePath();
    QList<FileMask> patterns;
    for (const QString& mask : std::as_const(m_fileSpecs))
        patterns.append(FileMask::parse(mask));
    // Like Add, Extract uses up the file specs.
    m_fileSpecs.clear();
    // Without a base folder the extract goes to the current working folder.
    const QString folder = m_extractBaseDir.isEmpty() ? QDir::currentPath() : m_extractBaseDir;
    if (!QFileInfo(folder).isDir()) {
        fail(QStringLiteral("Der Zielordner „%1“ existiert nicht.").arg(shown(folder)) +
             unchanged());
        return 0;
    }

    // One extract at a time per folder; one that a crash interrupted is
    // undone before anything else happens there.
    const FolderLock lock(folder);
    QString error;
    // The journal is always replayed, even when the lock could not be taken.
    if (!FileSetReplacement::recover(QDir(folder).filePath(ExtractJournalName), &error)) {
        fail(error + unchanged());
        return 0;
    }
    if (lock.isLocked())
        FileSetReplacement::removeLeftovers(folder);
    const libzip::Archive zip = libzip::open(archive, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    m_skipped.clear();
    // A failed open leaves `error` set, so it is reported by the same check as a failed plan.
    QList<PlannedMember> plan = zip ? planMembers(zip.get(), patterns, m_filter, &m_skipped, &error)
                                    : QList<PlannedMember>();
    if (!error.isEmpty()) {
        fail(QStringLiteral("Das Archiv „%1“ ist beschädigt oder kein Zip-Archiv (%2).")
                 .arg(shown(archive), error) +
             unchanged());
        return 0;
    }
    // When every member was filtered out, the before-replace callback is still asked, with no
    // targets. Its refusal is then reported in place of the general "no matching files" message.
    if (plan.isEmpty() && !m_skipped.isEmpty() && m_beforeReplace && !m_beforeReplace({}, &error)) {
        fail(QStringLiteral("Das Archiv „%1“ wurde nicht geladen: %2.").arg(shown(archive), error) +
             unchanged());
        return 0;
    }
    if (plan.isEmpty()) {
        fail(
            QStringLiteral("Das Archiv „%1“ enthält keine passenden Dateien.").arg(shown(archive)) +
            unchanged());
        return 0;
    }

    // Everything is read, checked and written aside before any file is replaced.
    const QHash<QString, QString> existing = existingFilesByFoldedName(folder);
    const bool overwrite = m_extractOptions.testFlag(ExtractOverwrite);
    qint64 bytes = 0;
    for (const PlannedMember& member : std::as_const(plan))
        bytes += member.size;
    // The planned uncompressed bytes may not exceed the archive's size times kMaxExpansion plus
    // kExpansionAllowance. For a 1 MB archive that is kMaxExpansion MB plus the allowance.
    const qint64 limit = archiveInfo.size() * kMaxExpansion + kExpansionAllowance;
    if (bytes > limit) {
        fail(QStringLiteral("Das Archiv „%1“ würde auf %2 MB anwachsen, mehr als das %3-fache "
                            "seiner Größe; so packt sich keine Sicherung aus. Es wird nicht "
                            "geladen.")
                 .arg(shown(archive))
                 .arg(bytes / (1024 * 1024))
                 .arg(kMaxExpansion) +
             unchanged());
        return 0;
    }
    // Ambiguous case twins are refused for every planned member before the first byte is written.
    for (const PlannedMember& member : std::as_const(plan)) {
        const QStringList twins = caseTwins(folder, member.bareName);
        if (!twins.isEmpty()) {
            fail(QStringLiteral("Im Ordner „%1“ liegen „%2“ nebeneinander; es ist nicht zu "
                                "erkennen, welche Datei „%3“ ersetzen soll. Bitte entfernen Sie "
                                "die überzählige Datei.")
                     .arg(shown(folder), twins.join(QStringLiteral("“ und „")), member.bareName) +
                 unchanged());
            return 0;
        }
    }
    ByteProgress progress(m_onProgress, bytes);
    progress.start();
    // Every prepared file is registered here and replaces its target only on commit.
    FileSetReplacement replacement(QDir(folder).filePath(ExtractJournalName));
    MemberChecks checks(m_validate); // after `replacement`: ends before the files go
    // Reports a member the validator refused and ends the extract with 0.
    const auto refuse = [&](const MemberChecks::Refusal& refusal) {
        fail(QStringLiteral("Die Datei „%1“ im Archiv „%2“ ist unbrauchbar: %3.")
                 .arg(refusal.bareName, shown(archive), refusal.reason) +
             unchanged());
        return 0;
    };
    // Largest first, so the long checks overlap the rest of the extract.
    for (const PlannedMember& member : largestFirst(plan)) {
        const QString target = targetPath(folder, member.bareName, existing);
        // A skipped member is superseded, or its target exists without the overwrite option. It is
        // still read through, so a damaged member fails the extract just the same.
        const bool skipped = member.superseded || (!overwrite && pathExists(target));
        if (skipped) {
            const auto discard = [&](const char*, qint64 length, QString*) {
                progress.advance(length);
                return true;
            };
            if (!libzip::readMember(zip.get(), member.index, discard, &error)) {
                fail(QStringLiteral("Die Datei „%1“ im Archiv „%2“ ist beschädigt (%3).")
                         .arg(member.bareName, shown(archive), error) +
                     unchanged());
                return 0;
            }
            continue;
        }
        // The prepared file lies beside the target under a bookkeeping name.
        const QString prepared = replacement.createPreparedFile(target, &error);
        if (prepared.isEmpty()) {
            fail(error + QLatin1Char('.') + unchanged());
            return 0;
        }
        const ExtractFailure failure = extractToFile(zip.get(), member, prepared, progress, &error);
        if (failure == ExtractFailure::Disk) {
            fail(QStringLiteral("Die Datei „%1“ aus dem Archiv „%2“ konnte nicht ausgepackt "
                                "werden: %3. Das Archiv ist in Ordnung; schaffen Sie Platz und "
                                "laden Sie es noch einmal.")
                     .arg(member.bareName, shown(archive), error) +
                 unchanged());
            return 0;
        }
        if (failure == ExtractFailure::Archive) {
            fail(QStringLiteral("Die Datei „%1“ im Archiv „%2“ ist beschädigt (%3).")
                     .arg(member.bareName, shown(archive), error) +
                 unchanged());
            return 0;
        }
        // The check runs on the prepared file, which must stay in place until it finishes.
        checks.start(member.bareName, prepared);
        replacement.add(prepared, target);
        if (m_trace)
            inform(QStringLiteral("Entpacken: %1").arg(member.bareName));
        // Polls without waiting, so a refusal found early stops the extract before the remaining
        // members are unpacked.
        if (const auto refusal = checks.firstRefusal(false))
            return refuse(*refusal);
    }
    // Waits for every remaining check before anything is replaced.
    if (const auto refusal = checks.firstRefusal(true))
        return refuse(*refusal);
    // The callback sees every target path about to be replaced and can still stop the extract.
    if (m_beforeReplace && !m_beforeReplace(replacement.targets(), &error)) {
        fail(QStringLiteral("Das Archiv „%1“ wurde nicht geladen: %2.").arg(shown(archive), error) +
             unchanged());
        return 0;
    }
    if (!replacement.commit(&error)) {
        fail(QStringLiteral("Die Dateien aus „%1“ konnten nicht eingesetzt werden: %2")
                 .arg(shown(archive), error));
        return 0;
    }
    progress.finish();
    // The count covers only the files actually replaced; skipped and superseded members are not
    // counted.
    const int count = int(replacement.count());
    if (m_verbose)
        inform(QStringLiteral("%1 Dateien aus „%2“ wiederhergestellt.")
                   .arg(count)
                   .arg(shown(archive)));
    return count;
}

// Every error is both kept for the caller and passed to the message handler.
void TZipArchiver::fail(const QString& message) {
    m_lastError = message;
    inform(message);
}

// Messages are dropped when no handler is set.
void TZipArchiver::inform(const QString& message) const {
    if (m_onMessage)
        m_onMessage(message);
}

} // namespace qv
