#pragma once

#include "backup/FileSetReplacement.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace qv::paradox {

struct RowRefusal {
    int row = 0; // record number in the old table, from 1
    QString reason;
};

struct SkippedField {
    QString field;
    QString reason;
};

// What the take-over of one table found.
struct TableReport {
    QString target; // our table, "Master.db"
    QString source; // the old file, "MASTER.DB"
    int codePage = 0;
    int rowsRead = 0;
    int rowsWritten = 0;
    QList<SkippedField> skippedFields;
    QList<RowRefusal> refusedRows;
    QString error; // the table could not be read; nothing is taken over then

    QString summary() const; // German, several lines
};

// Takes the tables of an old installation (table files of the old format,
// in a folder or in a "daten.pd" archive) over into the program folder.
// Every table of the source whose name is one of the program's tables
// (without regard to letter case) is read whole and written into a new file
// beside the program's table of that name; fields are matched by name.
// Only commit() replaces anything, all tables or none, crash-safe through
// the journal that the restore keeps in the program folder, so the program's
// start-up recovery undoes an interrupted take-over as well.
class TableTakeOver {
public:
    using ProgressHandler = std::function<void(qint64 done, qint64 total)>;

    explicit TableTakeOver(QString programFolder);
    ~TableTakeOver();
    TableTakeOver(const TableTakeOver&) = delete;
    TableTakeOver& operator=(const TableTakeOver&) = delete;

    void setProgressHandler(ProgressHandler handler) { m_onProgress = std::move(handler); }

    // Reads every table of `source` (a folder or an archive file) and
    // prepares the new table files. False when the source holds no table of
    // the program or a table cannot be read (error() and the reports say
    // why); nothing can be committed then.
    bool prepare(const QString& source);

    const QList<TableReport>& reports() const { return m_reports; }
    const QString& error() const { return m_error; }
    // The reports of all tables, or the error, as German text.
    QString summary() const;

    // Replaces the program's tables by the prepared ones, all or none.
    bool commit(QString* error);

private:
    struct Pending;
    bool readAndWrite(const QString& source);
    bool locateSource(const QString& source, QString* folder);
    bool extractArchive(const QString& archive, QString* folder);
    bool writeTable(Pending& pending, TableReport& report);
    void rowDone();

    QString m_programFolder;
    ProgressHandler m_onProgress;
    std::unique_ptr<QTemporaryDir> m_unpacked;
    std::unique_ptr<FileSetReplacement> m_replacement;
    QList<TableReport> m_reports;
    QString m_error;
    qint64 m_rowsDone = 0;
    qint64 m_rowsTotal = 0;
    bool m_prepared = false;
};

// True when the archive holds a table of the program in the old format
// (a ".db" member of a program table that is no table file of ours).
bool archiveHoldsOldTables(const QString& archivePath);

} // namespace qv::paradox
