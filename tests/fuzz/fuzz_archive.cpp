// Feeds arbitrary bytes as a backup archive to the member checks of a
// restore: the names are reduced and filtered, and every member a restore
// would write is unpacked (within the size limit) and checked as a table.
// Whatever the archive holds, nothing may crash, and no name may lead out of
// the folder or be one of the extract's own files.
#include "backup/LibZip.h"
#include "backup/MemberName.h"
#include "backup/TZipArchiver.h"
#include "backup/TableMemberCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir& workFolder() {
    static const QTemporaryDir folder;
    return folder;
}

bool unpack(zip_t* archive, zip_uint64_t index, const QString& path, qint64 limit) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 written = 0;
    const auto write = [&](const char* data, qint64 length, QString* error) {
        written += length;
        if (written > limit) {
            *error = QStringLiteral("zu groß");
            return false;
        }
        return out.write(data, length) == length;
    };
    QString error;
    return qv::libzip::readMember(archive, index, write, &error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QDir folder(workFolder().path());
    const QString archivePath = folder.filePath(QStringLiteral("daten.pd"));
    {
        QFile file(archivePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    const qv::libzip::Archive archive =
        qv::libzip::open(archivePath, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return 0;
    const qint64 limit =
        qint64(size) * qv::TZipArchiver::kMaxExpansion + qv::TZipArchiver::kExpansionAllowance;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries && index < 64; ++index) {
        qv::libzip::MemberInfo info;
        if (!qv::libzip::memberInfo(archive.get(), zip_uint64_t(index), &info, &error))
            continue;
        const QString bare = qv::bareMemberName(info.storedName);
        if (bare.contains(QLatin1Char('/')) || bare.contains(QLatin1Char('\\')) ||
            bare == QLatin1String("..") || bare == QLatin1String("."))
            std::abort();
        if (!qv::isRestorableMember(bare))
            continue;
        if (bare.startsWith(QLatin1Char('.')) || bare == qv::TZipArchiver::ExtractJournalName)
            std::abort();
        const QString member = folder.filePath(QStringLiteral("member"));
        if (unpack(archive.get(), zip_uint64_t(index), member, limit))
            qv::prepareTableMember(bare, member, &error);
        QFile::remove(member);
        QFile::remove(member + QStringLiteral("-wal"));
        QFile::remove(member + QStringLiteral("-shm"));
        QFile::remove(member + QStringLiteral("-journal"));
    }
    return 0;
}
