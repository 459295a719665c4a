/*
 * Wraps the libzip calls the backup code needs: opening an archive into an owning handle, turning
 * libzip error codes into text, reading a member's stat data, and streaming a member through a
 * caller's sink in 256 KiB pieces with its length checked against the stated size. readMember
 * calls memberInfo first, so the stated size is known before any byte reaches the sink.
 * hasLocalHeader scans a file's first bytes with plain Qt file reading.
 */
#include "backup/LibZip.h"

#include <QFile>

namespace qv::libzip {

namespace {

struct FileClose {
    // Closes a member opened by zip_fopen_index when the MemberFile handle goes out of scope, on
    // every return path of readMember.
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using MemberFile = std::unique_ptr<zip_file_t, FileClose>;

constexpr qint64 kChunk = 256 * 1024;

} // namespace

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString errorText(int zipErrorCode) {
    zip_error_t error;
    // The zip_error_t is filled from the bare code and released only after its text has been
    // copied into a QString, since the string belongs to it.
    zip_error_init_with_code(&error, zipErrorCode);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString errorText(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

Archive open(const QString& path, int flags, QString* error) {
    int code = ZIP_ER_OK;
    Archive archive(zip_open(nativePath(path).constData(), flags, &code));
    if (!archive && error)
        *error = errorText(code);
    return archive;
}

bool memberInfo(zip_t* archive, zip_uint64_t index, MemberInfo* info, QString* error) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        *error = errorText(archive);
        return false;
    }
    // libzip decodes names to UTF-8 (from CP437 unless flagged as UTF-8).
    info->storedName = (stat.valid & ZIP_STAT_NAME) ? QString::fromUtf8(stat.name) : QString();
    // A stat without a valid size gives -1, which turns off both length checks in readMember.
    info->size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
    info->modified =
        (stat.valid & ZIP_STAT_MTIME) ? QDateTime::fromSecsSinceEpoch(stat.mtime) : QDateTime();
    return true;
}

bool readMember(zip_t* archive, zip_uint64_t index, const Sink& sink, QString* error) {
    MemberInfo info;
    if (!memberInfo(archive, index, &info, error))
        return false;
    MemberFile file(zip_fopen_index(archive, index, 0));
    if (!file) {
        *error = errorText(archive);
        return false;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t length = zip_fread(file.get(), buffer.data(), buffer.size());
        if (length < 0) {
            *error = QString::fromLocal8Bit(zip_file_strerror(file.get()));
            return false;
        }
        if (length == 0)
            break;
        total += length;
        // Checked for each chunk, so a member that yields more than it states fails before the
        // surplus reaches the sink.
        if (info.size >= 0 && total > info.size) {
            *error = QStringLiteral("mehr Daten als angegeben");
            return false;
        }
        if (!sink(buffer.constData(), length, error))
            return false;
    }
    if (info.size >= 0 && total != info.size) {
        *error = QStringLiteral("unvollständig");
        return false;
    }
    return true;
}

bool hasLocalHeader(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray signature("PK\x03\x04", 4);
    // Reads limit plus three bytes so that a signature starting at the last allowed byte is found
    // whole; with limit 10, 13 bytes are read and a match at position 9 still counts.
    const QByteArray head = file.read(limit + signature.size() - 1);
    const qsizetype at = head.indexOf(signature);
    return at >= 0 && at < limit;
}

} // namespace qv::libzip
