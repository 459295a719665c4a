/*
 * POSIX helpers for making file changes last across a crash: fsync of files and folders, replacing
 * a file by rename, keeping a backup by hard link or copy, finding an unused hidden name beside a
 * file, and giving a file another file's permissions. Failures return false and, where an error
 * pointer is given, a German message with the system's error text.
 */
#include "backup/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::durable {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool failWithErrno(QString* error, const QString& what, const QString& path) {
    // errno is read first because the string and path calls below may change it; always returning
    // false lets callers return this call directly.
    const int code = errno;
    if (error)
        *error = QStringLiteral("%1 „%2“: %3")
                     .arg(what, QDir::toNativeSeparators(path),
                          QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

bool syncPath(const QString& path, int flags, QString* error) {
    // O_CLOEXEC keeps the descriptor from passing to child processes.
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(error, QStringLiteral("Öffnen fehlgeschlagen"), path);
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        failWithErrno(error, QStringLiteral("Schreiben auf den Datenträger fehlgeschlagen"), path);
    ::close(fd);
    return ok;
}

mode_t currentUmask() {
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

bool syncFile(const QString& path, QString* error) {
    return syncPath(path, O_RDONLY, error);
}

bool syncFolder(const QString& folder, QString* error) {
    return syncPath(folder, O_RDONLY | O_DIRECTORY, error);
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
    // rename replaces the target in one step, but only within one file system.
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return true;
    return failWithErrno(error, QStringLiteral("Ersetzen fehlgeschlagen"), to);
}

bool keepBackup(const QString& path, const QString& backupPath, QString* error) {
    // A hard link shares the data without copying; when it fails, a copy is made and synced before
    // success is reported.
    if (::link(native(path).constData(), native(backupPath).constData()) == 0)
        return true;
    QFile original(path);
    if (original.copy(backupPath))
        return syncFile(backupPath, error);
    if (error)
        *error = QStringLiteral("Sicherungskopie von „%1“ fehlgeschlagen: %2")
                     .arg(QDir::toNativeSeparators(path), original.errorString());
    return false;
}

QString uniqueSiblingName(const QString& path, const QString& tag) {
    const QFileInfo info(path);
    // Candidates look like "folder/.name.ab12cd.tag": hidden by the leading dot and in the same
    // folder, so a later rename stays on one file system. Broken symbolic links are caught by the
    // isSymLink test, since exists follows links.
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName();
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
        const QString candidate = QStringLiteral("%1.%2.%3").arg(stem, suffix, tag);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void adoptPermissions(const QString& path, const QString& model) {
    struct stat modelStat {};
    // Takes the model's permission bits including setuid, setgid and sticky; without a readable
    // model it uses 0666 less the umask, as for a newly created file.
    const mode_t mode = ::stat(native(model).constData(), &modelStat) == 0
                            ? (modelStat.st_mode & 07777)
                            : (0666 & ~currentUmask());
    ::chmod(native(path).constData(), mode);
}

} // namespace qv::durable
