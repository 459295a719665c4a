/*
 * Takes the tables of an old installation over into new table files in two stages. prepare locates
 * the source (a folder, or an archive unpacked into a temporary folder), opens every known table
 * before writing any, and writes each one into a prepared file registered with a
 * FileSetReplacement; any failure discards the replacement. commit later swaps the prepared files
 * in under a folder lock, after recovering an earlier interrupted replacement. Results for each
 * table gather in TableReport entries, and progress goes to m_onProgress, counted in rows.
 * archiveHoldsOldTables separately tells whether an archive carries tables whose first bytes are
 * not in the new format.
 */
#include "backup/ParadoxTakeOver.h"

#include "backup/FolderLock.h"
#include "backup/LibZip.h"
#include "backup/MemberName.h"
#include "backup/ParadoxTable.h"
#include "backup/ParadoxValue.h"
#include "backup/TZipArchiver.h"
#include "backup/TableFileCare.h"
#include "backup/TableMemberCheck.h"
#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/Schema.h"
#include "store/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <vector>

namespace qv::paradox {

namespace {

// First bytes of a table file in the new format; archiveHoldsOldTables compares members against
// them.
const QByteArray kOurTableHeader = QByteArrayLiteral("SQLite format 3");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// True for a .db or .mb name, in any letter case, whose base name schema::find knows; only such
// archive members are unpacked.
bool isTableOrMemo(const QString& bareName) {
    const QString suffix = QFileInfo(bareName).suffix().toLower();
    return (suffix == QLatin1String("db") || suffix == QLatin1String("mb")) &&
           schema::find(QFileInfo(bareName).completeBaseName()) != nullptr;
}

// The files of a folder by their case-folded names.
QHash<QString, QString> filesByFoldedName(const QString& folder) {
    // Names that fold alike collapse into one entry, and the one inserted later, in name order,
    // wins.
    QHash<QString, QString> files;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        files.insert(name.toCaseFolded(), name);
    return files;
}

// One placeholder per field of def, in def.fields order, which writeTable binds as positions 1 to
// n.
QString insertStatement(const TableDef& def) {
    QStringList columns;
    QStringList marks;
    for (const FieldDef& field : def.fields) {
        columns.append(quoteIdentifier(field.name));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(def.innerName), columns.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// For each field of the old table: the index of our field of that name, or
// -1 (skipped, with the reason noted).
QList<int> mapFields(const QList<SourceField>& fields, const TableDef& def,
                     QList<SkippedField>* skipped) {
    QList<int> targets;
    // Each source field gets one entry, so targets lines up with readRow's values. An unsupported
    // field maps to -1 even when its name is known, and a field with an unknown name is noted only
    // once, for its name.
    for (const SourceField& field : fields) {
        const int index = def.fieldIndex(field.name);
        if (index < 0)
            skipped->append({field.name, QStringLiteral("gibt es in %1 nicht").arg(def.fileName)});
        else if (!field.supported)
            skipped->append({field.name, QStringLiteral("der Feldtyp %1 wird nicht übernommen")
                                             .arg(sourceTypeName(field.type))});
        targets.append(field.supported ? index : -1);
    }
    return targets;
}

} // namespace

QString TableReport::summary() const {
    QString text = QStringLiteral("%1 aus „%2“").arg(target, source);
    // A table that could not be read shows only its error, without counts.
    if (!error.isEmpty())
        return text + QStringLiteral(": nicht lesbar – %1.").arg(error);
    text += QStringLiteral(" (Zeichensatz %1): %2 Datensätze gelesen, %3 übernommen")
                .arg(codePage)
                .arg(rowsRead)
                .arg(rowsWritten);
    if (!refusedRows.isEmpty())
        text += QStringLiteral(", %1 abgelehnt").arg(refusedRows.size());
    text += QLatin1Char('.');
    for (const SkippedField& field : skippedFields)
        text += QStringLiteral("\n  Feld „%1“ übersprungen: %2.").arg(field.field, field.reason);
    for (const RowRefusal& refusal : refusedRows)
        text +=
            QStringLiteral("\n  Datensatz %1 abgelehnt: %2.").arg(refusal.row).arg(refusal.reason);
    return text;
}

// A table opened in the first pass; report is an index into m_reports rather than a pointer, so it
// stays valid as m_reports grows.
struct TableTakeOver::Pending {
    const TableDef* def = nullptr;
    QString sourcePath;
    std::unique_ptr<SourceTable> table;
    qsizetype report = 0;
};

TableTakeOver::TableTakeOver(QString programFolder) : m_programFolder(std::move(programFolder)) {
}

TableTakeOver::~TableTakeOver() = default;

QString TableTakeOver::summary() const {
    QStringList parts;
    for (const TableReport& report : m_reports)
        parts.append(report.summary());
    if (!m_error.isEmpty())
        parts.append(m_error);
    return parts.join(QLatin1Char('\n'));
}

// A folder is used as it is, and any existing file is taken for an archive.
bool TableTakeOver::locateSource(const QString& source, QString* folder) {
    const QFileInfo info(source);
    if (info.isDir()) {
        *folder = info.absoluteFilePath();
        return true;
    }
    if (info.isFile())
        return extractArchive(info.absoluteFilePath(), folder);
    m_error = QStringLiteral("„%1“ gibt es nicht.").arg(shown(source));
    return false;
}

bool TableTakeOver::extractArchive(const QString& archive, QString* folder) {
    QString error;
    // ZIP_CHECKCONS makes libzip check the archive's consistency when opening it.
    const libzip::Archive zip = libzip::open(archive, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        m_error = QStringLiteral("„%1“ ist weder ein Ordner noch ein lesbares Archiv (%2).")
                      .arg(shown(archive), error);
        return false;
    }
    // The temporary folder is kept in m_unpacked, so the unpacked files last until the next
    // extraction or until the take-over is destroyed.
    m_unpacked = std::make_unique<QTemporaryDir>();
    if (!m_unpacked->isValid()) {
        m_error = QStringLiteral("Für das Auspacken fehlt ein temporärer Ordner (%1).")
                      .arg(m_unpacked->errorString());
        return false;
    }
    const QString target = m_unpacked->path();
    QHash<QString, QString> written; // a later member of the same name replaces an earlier one
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        libzip::MemberInfo info;
        if (!libzip::memberInfo(zip.get(), zip_uint64_t(index), &info, &error)) {
            m_error =
                QStringLiteral("Das Archiv „%1“ ist beschädigt (%2).").arg(shown(archive), error);
            return false;
        }
        // Only the bare name is used, so members in subfolders land flat in the one folder and no
        // stored path leads outside it.
        const QString bareName = bareMemberName(info.storedName);
        if (bareName.isEmpty() || !isTableOrMemo(bareName))
            continue;
        // Names are compared case-folded: with Master.db and MASTER.DB in the archive, the earlier
        // file is removed and the later one is written under its own spelling.
        const QString folded = bareName.toCaseFolded();
        if (written.contains(folded))
            QFile::remove(QDir(target).filePath(written.value(folded)));
        QFile out(QDir(target).filePath(bareName));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("„%1“ kann nicht ausgepackt werden (%2).")
                          .arg(bareName, out.errorString());
            return false;
        }
        // The sink passes each piece to the file; a short write ends readMember with the file's
        // error.
        const auto write = [&out](const char* data, qint64 length, QString* writeError) {
            if (out.write(data, length) == length)
                return true;
            *writeError = out.errorString();
            return false;
        };
        // Any damaged member ends the whole extraction.
        if (!libzip::readMember(zip.get(), zip_uint64_t(index), write, &error)) {
            m_error = QStringLiteral("Die Datei „%1“ im Archiv „%2“ ist beschädigt (%3).")
                          .arg(bareName, shown(archive), error);
            return false;
        }
        written.insert(folded, bareName);
    }
    *folder = target;
    return true;
}

bool TableTakeOver::prepare(const QString& source) {
    // readAndWrite itself leaves m_prepared false, so only its result decides whether commit may
    // run.
    m_prepared = readAndWrite(source);
    if (!m_prepared)
        m_replacement.reset(); // the files written so far go at once
    return m_prepared;
}

bool TableTakeOver::readAndWrite(const QString& source) {
    m_reports.clear();
    m_error.clear();
    m_prepared = false;
    // A fresh replacement for every attempt, with its journal in the program folder under
    // TZipArchiver's journal name.
    m_replacement = std::make_unique<FileSetReplacement>(
        QDir(m_programFolder).filePath(TZipArchiver::ExtractJournalName));
    QString folder;
    if (!locateSource(source, &folder))
        return false;

    // Every table is opened before any is written, so that an unreadable one
    // ends the take-over before it costs time.
    const QHash<QString, QString> files = filesByFoldedName(folder);
    std::vector<Pending> pending;
    bool readable = true;
    m_rowsTotal = 0;
    // Tables are looked up by the case-folded inner name plus .db, with an optional .mb beside it;
    // schema tables without a source file are skipped.
    for (const TableDef& def : schema::tables()) {
        const QString base = def.innerName.toCaseFolded();
        const QString sourceName = files.value(base + QStringLiteral(".db"));
        if (sourceName.isEmpty())
            continue;
        const QString memoName = files.value(base + QStringLiteral(".mb"));
        TableReport report;
        report.target = def.fileName;
        report.source = sourceName;
        Pending table;
        table.def = &def;
        table.sourcePath = QDir(folder).filePath(sourceName);
        table.table = std::make_unique<SourceTable>();
        // The index is taken before the append below, so it points at this table's report.
        table.report = m_reports.size();
        QString error;
        if (table.table->open(table.sourcePath,
                              memoName.isEmpty() ? QString() : QDir(folder).filePath(memoName),
                              &error)) {
            report.codePage = table.table->codePage();
            report.rowsRead = table.table->rowCount();
            m_rowsTotal += report.rowsRead;
        } else {
            report.error = error;
            readable = false;
        }
        m_reports.append(report);
        // Unreadable tables also stay in pending; the first pass collects every failure before
        // giving up.
        pending.push_back(std::move(table));
    }
    if (pending.empty()) {
        m_error = QStringLiteral("In „%1“ gibt es keine Tabelle von QV-Pendrova im alten Format "
                                 "(Master.db, Termine.DB, …).")
                      .arg(shown(source));
        return false;
    }
    const QString nothingChanged = QStringLiteral("Es wurde nichts übernommen.");
    if (!readable) {
        m_error = QStringLiteral("Nicht alle Tabellen sind lesbar. ") + nothingChanged;
        return false;
    }
    m_rowsDone = 0;
    // Progress starts at 0 of the row total of all tables and ends at that total.
    if (m_onProgress)
        m_onProgress(0, m_rowsTotal);
    for (Pending& table : pending) {
        if (!writeTable(table, m_reports[table.report])) {
            m_error =
                QStringLiteral("Nicht alle Tabellen konnten übernommen werden. ") + nothingChanged;
            return false;
        }
    }
    if (m_onProgress)
        m_onProgress(m_rowsTotal, m_rowsTotal);
    return true;
}

void TableTakeOver::rowDone() {
    ++m_rowsDone;
    // Progress is reported every 64 rows and at the last row; with 130 rows, it is reported at 64,
    // 128 and 130.
    if (m_onProgress && (m_rowsDone % 64 == 0 || m_rowsDone == m_rowsTotal))
        m_onProgress(m_rowsDone, m_rowsTotal);
}

bool TableTakeOver::writeTable(Pending& pending, TableReport& report) {
    const TableDef& def = *pending.def;
    SourceTable& table = *pending.table;
    const QList<int> targets = mapFields(table.fields(), def, &report.skippedFields);

    // An existing table file is replaced where it lies; otherwise the new one goes into the
    // program folder.
    const QString existing = tablefiles::locate(m_programFolder, def.fileName);
    const QString target =
        existing.isEmpty() ? QDir(m_programFolder).filePath(def.fileName) : existing;
    QString error;
    const QString prepared = m_replacement->createPreparedFile(target, &error);
    if (prepared.isEmpty()) {
        report.error = error;
        return false;
    }
    // Registered before writing, so the prepared file belongs to the replacement even if writing
    // fails.
    m_replacement->add(prepared, target);
    try {
        schema::createTableAt(prepared, def);
        Connection connection(prepared);
        // All rows of a table go in one transaction, committed only after the last row.
        Transaction transaction(connection);
        Statement insert = connection.prepare(insertStatement(def));
        QVariantList values;
        QVariantList row(def.fields.size());
        for (int r = 0; r < table.rowCount(); ++r) {
            // An unreadable row ends the whole table, unlike a refused row.
            if (!table.readRow(r, &values, &error)) {
                report.error = error;
                return false;
            }
            // Fields with no source stay null.
            row.fill(QVariant());
            QString refusal;
            // Stops at the first field that cannot be converted.
            for (qsizetype f = 0; f < values.size() && refusal.isEmpty(); ++f) {
                const int index = targets[f];
                if (index < 0)
                    continue;
                const FieldDef& field = def.fields[index];
                QString reason;
                if (!toFieldValue(field, values[f], &row[index], &reason))
                    refusal = QStringLiteral("Feld „%1“: %2").arg(field.name, reason);
            }
            // Required fields are checked after conversion, so a value that converts to null
            // counts as empty.
            for (qsizetype f = 0; f < def.fields.size() && refusal.isEmpty(); ++f) {
                if (def.fields[f].required && row[f].isNull())
                    refusal =
                        QStringLiteral("das Pflichtfeld „%1“ ist leer").arg(def.fields[f].name);
            }
            if (refusal.isEmpty()) {
                // An engine error on one row refuses only that row, and the table goes on.
                try {
                    for (qsizetype f = 0; f < row.size(); ++f)
                        insert.bind(int(f + 1), row[f]);
                    insert.run();
                    ++report.rowsWritten;
                } catch (const EngineError& e) {
                    refusal = QStringLiteral("nicht speicherbar (%1)").arg(e.message());
                }
                // Reset after every attempt, successful or not, so the statement can be bound
                // again.
                insert.reset();
            }
            // Refused rows are numbered from 1 and still count toward progress.
            if (!refusal.isEmpty())
                report.refusedRows.append({r + 1, refusal});
            rowDone();
        }
        transaction.commit();
    } catch (const EngineError& e) {
        report.error = QStringLiteral("die neue Tabelle „%1“ ist nicht schreibbar (%2)")
                           .arg(def.fileName, e.message());
        return false;
    }
    return true;
}

bool TableTakeOver::commit(QString* error) {
    if (!m_prepared || !m_replacement) {
        *error = QStringLiteral("Es ist nichts zum Übernehmen vorbereitet.");
        return false;
    }
    // Cleared first, so a failed or repeated commit cannot run the same replacement again.
    m_prepared = false;
    const FolderLock lock(m_programFolder);
    QString reason;
    // Under the lock, an earlier interrupted replacement is recovered first, then the target
    // tables are readied, then the prepared files are swapped in; the first step that fails ends
    // the commit with its reason.
    if (!FileSetReplacement::recover(
            QDir(m_programFolder).filePath(TZipArchiver::ExtractJournalName), &reason) ||
        !tablecare::prepareForReplacement(m_replacement->targets(), &reason) ||
        !m_replacement->commit(&reason)) {
        *error = QStringLiteral("Die Tabellen konnten nicht ersetzt werden: %1").arg(reason);
        return false;
    }
    return true;
}

bool archiveHoldsOldTables(const QString& archivePath) {
    QString error;
    // Opened without the consistency check; any failure to read the archive answers false.
    const libzip::Archive zip = libzip::open(archivePath, ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        libzip::MemberInfo info;
        if (!libzip::memberInfo(zip.get(), zip_uint64_t(index), &info, &error))
            return false;
        const QString bareName = bareMemberName(info.storedName);
        if (bareName.isEmpty() || !isProgramTable(bareName))
            continue;
        QByteArray head;
        // Collects the first 15 bytes and then refuses further pieces, so readMember stops early;
        // its false result is expected and ignored.
        const auto firstBytes = [&head](const char* data, qint64 length, QString*) {
            head.append(data, std::min<qint64>(length, kOurTableHeader.size() - head.size()));
            return head.size() < kOurTableHeader.size();
        };
        libzip::readMember(zip.get(), zip_uint64_t(index), firstBytes, &error);
        // An empty member says nothing, and the first non-empty member with other first bytes
        // makes the answer true.
        if (!head.isEmpty() && head != kOurTableHeader)
            return true;
    }
    return false;
}

} // namespace qv::paradox
