/*
 * Settles and holds table files through SQLite. openAndRead is the shared step: it opens a file
 * read-write and reads its catalog, which makes SQLite roll back a pending journal.
 * settleTableFile closes the file again at once, while HeldTableFiles keeps one open read
 * transaction per file until it is released. prepareForReplacement settles every existing target
 * before it removes any journal, so each pending journal is applied to its own file first.
 */
#include "backup/TableFileCare.h"

#include "store/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace qv::tablecare {

namespace {

// How long a table that another instance is writing is waited for.
constexpr int kBusyTimeoutMs = 5000;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Owns one connection; on destruction it ends any transaction begun by a held read (a ROLLBACK
// with none open only fails quietly) and then closes the handle.
struct Database {
    sqlite3* handle = nullptr;
    ~Database() {
        if (handle) {
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(handle);
        }
    }
};

// Table: read succeeded; NoDatabase: the file is no SQLite database; Failed: a reason was stored
// in *error.
enum class Settled { Table, NoDatabase, Failed };

// Opens `path` read-write and reads its catalog: a pending journal is rolled
// back on the way. With `keepReading` the read stays open, so no writer can
// change the file until `db` is closed.
Settled openAndRead(const QString& path, bool keepReading, Database& db, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db.handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db.handle, 1);
        sqlite3_busy_timeout(db.handle, kBusyTimeoutMs);
        // BEGIN is deferred, so the SELECT takes the shared lock, and the still-open transaction
        // keeps it until Database rolls back.
        const char* sql = keepReading ? "BEGIN; SELECT count(*) FROM sqlite_master;"
                                      : "SELECT count(*) FROM sqlite_master;";
        rc = sqlite3_exec(db.handle, sql, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return Settled::Table;
    // Extended codes are on, so the low byte gives the primary code, e.g. an extended busy code
    // still counts as SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_NOTADB)
        return Settled::NoDatabase;
    // The handle can be null when the open itself failed, so the message then comes from the code
    // alone.
    const QString reason = db.handle ? QString::fromUtf8(sqlite3_errmsg(db.handle))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
    if (error) {
        *error = (rc & 0xff) == SQLITE_BUSY
                     ? QStringLiteral("Die Tabelle „%1“ wird gerade von einem anderen Programm "
                                      "geändert")
                           .arg(shown(path))
                     : QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden: %2")
                           .arg(shown(path), reason);
    }
    return Settled::Failed;
}

} // namespace

QStringList tableFilesIn(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (tablefiles::isTableFileName(name))
            files.append(dir.filePath(name));
    }
    return files;
}

bool settleTableFile(const QString& path, QString* error) {
    Database db;
    // A file that is no database counts as settled.
    return openAndRead(path, false, db, error) != Settled::Failed;
}

bool prepareForReplacement(const QStringList& targets, QString* error) {
    for (const QString& target : targets) {
        // Files that do not exist or are not table files are not opened.
        if (QFileInfo(target).isFile() && tablefiles::isTableFileName(target) &&
            !settleTableFile(target, error))
            return false;
    }
    // Runs only after every target was settled, so no journal is removed before it could be rolled
    // back.
    for (const QString& target : targets) {
        const QString journal = target + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            if (error)
                *error = QStringLiteral("Die alte Protokolldatei „%1“ kann nicht entfernt werden")
                             .arg(shown(journal));
            return false;
        }
    }
    return true;
}

struct HeldTableFiles::Held {
    Database db;
};

HeldTableFiles::HeldTableFiles() = default;
HeldTableFiles::~HeldTableFiles() = default;

bool HeldTableFiles::hold(const QString& folder, QString* error) {
    const QStringList files = tableFilesIn(folder);
    for (const QString& path : files) {
        auto held = std::make_unique<Held>();
        switch (openAndRead(path, true, held->db, error)) {
        case Settled::Table:
            m_held.push_back(std::move(held));
            break;
        // A file that is no database is not held.
        case Settled::NoDatabase:
            break;
        case Settled::Failed:
            // Drops the files held so far, so a failed hold leaves nothing locked.
            release();
            return false;
        }
    }
    return true;
}

void HeldTableFiles::release() {
    m_held.clear();
}

} // namespace qv::tablecare
