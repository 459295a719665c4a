#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <zip.h>

namespace qv::libzip {

// Ownership of libzip handles; an archive that is let go unclosed is discarded.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

QByteArray nativePath(const QString& path);
QString errorText(int zipErrorCode);
QString errorText(zip_t* archive);

// Opens with `flags` (ZIP_RDONLY | ZIP_CHECKCONS, ...); null with *error set on failure.
Archive open(const QString& path, int flags, QString* error);

struct MemberInfo {
    QString storedName; // as stored, decoded to Unicode
    qint64 size = -1;   // uncompressed; -1 when the archive does not say
    QDateTime modified; // invalid when the archive does not say
};
bool memberInfo(zip_t* archive, zip_uint64_t index, MemberInfo* info, QString* error);

// Reads a member completely, handing each piece to `sink` (which may refuse
// with *error set); libzip checks the CRC at the end. A member shorter or
// longer than its stated size fails too.
using Sink = std::function<bool(const char* data, qint64 length, QString* error)>;
bool readMember(zip_t* archive, zip_uint64_t index, const Sink& sink, QString* error);

// True when one of the first `limit` bytes of the file starts a local file header.
bool hasLocalHeader(const QString& path, qint64 limit);

} // namespace qv::libzip
