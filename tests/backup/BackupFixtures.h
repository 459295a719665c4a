#pragma once

// Table-file fixtures shared by the backup tests: rows written straight into
// the table files, byte snapshots of a folder, and a table file with a
// pending journal as a killed writer leaves it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace qv::test::backupfx {

using Files = QMap<QString, QByteArray>;

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file directly in `folder`, hidden ones too, by name.
inline Files allFiles(const QString& folder) {
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readAll(dir.filePath(name)));
    return files;
}

// The table files ("*.db", any case) of `folder`, by name.
inline Files tableFiles(const QString& folder) {
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            files.insert(name, readAll(dir.filePath(name)));
    }
    return files;
}

// Runs `sql` on one table file; returns the first column of the last row,
// or "ERROR: ..." on failure.
inline QString runSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        result = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return result;
    }
    sqlite3_busy_timeout(db, 2000);
    char* message = nullptr;
    auto collect = [](void* out, int columns, char** values, char**) {
        if (columns > 0)
            *static_cast<QString*>(out) = QString::fromUtf8(values[0] ? values[0] : "");
        return 0;
    };
    if (sqlite3_exec(db, sql.toUtf8().constData(), collect, &result, &message) != SQLITE_OK)
        result = QStringLiteral("ERROR: ") + QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return result;
}

inline QString integrity(const QString& path) {
    return runSql(path, QStringLiteral("PRAGMA integrity_check"));
}

// `count` refuellings with plates "<tag>-<n>", written in one transaction.
inline QString addRefuellings(const QString& folder, int count, const QString& tag) {
    return runSql(
        QDir(folder).filePath(QStringLiteral("Tanken.db")),
        QStringLiteral("BEGIN;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %1) "
                       "INSERT INTO Tanken (Kennzeichen, Fahrer, \"Km-Stand\", Km, Liter, "
                       "Literpreis, Betrag) SELECT '%2-' || i, 'Fahrer ' || (i % 97), "
                       "i * 13, 500 + i % 300, 40 + i % 20, 1.5, 60 + i % 40 FROM n;"
                       "COMMIT;")
            .arg(count)
            .arg(tag));
}

inline QString firstPlate(const QString& folder) {
    return runSql(QDir(folder).filePath(QStringLiteral("Tanken.db")),
                  QStringLiteral("SELECT Kennzeichen FROM Tanken ORDER BY rowid LIMIT 1"));
}

// Copies `source` into `targetFolder` as `targetName` the way a writer killed
// in the middle of a transaction leaves it: part of the change written into
// the file, the old pages in "<name>-journal". Empty on success.
inline QString makeCrashImage(const QString& source, const QString& targetFolder,
                              const QString& targetName) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + source;
    }
    // A tiny page cache makes the change spill into the file before COMMIT.
    const char* change = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"
                         "UPDATE Tanken SET Fahrer = 'HALB GESCHRIEBEN', Km = -1;";
    char* message = nullptr;
    QString error;
    if (sqlite3_exec(db, change, nullptr, nullptr, &message) != SQLITE_OK)
        error = QString::fromUtf8(message);
    sqlite3_free(message);
    const QString target = QDir(targetFolder).filePath(targetName);
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    if (error.isEmpty() &&
        (!QFile::copy(source, target) ||
         !QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal"))))
        error = QStringLiteral("no journal to copy");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return error;
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

inline ToolRun runTool(const QString& program, const QStringList& arguments,
                       const QString& folder = {}) {
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

inline bool haveTool(const QString& tool) {
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// The member names of an archive as `unzip -Z1` lists them, sorted.
inline QStringList unzipNames(const QString& archive) {
    QStringList names = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive})
                            .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

} // namespace qv::test::backupfx
