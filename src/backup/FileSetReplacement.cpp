/*
 * Replaces several files by prepared ones so that all or none get the new content, optionally
 * guarded by an on-disk journal. Callers fill private files from createPreparedFile and register
 * them with add or drop them with discard. commit then syncs every prepared file, keeps backups of
 * existing targets, writes the journal, renames each prepared file over its target, and finally
 * drops the journal and the backups. The static recover and removeLeftovers work only from a
 * journal or a folder's contents.
 */
#include "backup/FileSetReplacement.h"

#include "backup/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace qv {

namespace {

// The journal's first line must equal this header, and its entries must be followed by the end
// line, or readJournal refuses it.
const QByteArray kJournalHeader = "QV-Pendrova file set 1";
const QByteArray kJournalEnd = "end";

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// QFileInfo::exists follows links, so a dangling link would count as absent without the isSymLink
// check.
bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Only the bare file name is stored, percent-encoded so that tabs and newlines cannot split a
// field. An empty path is written as "-", which decodedPath reads back as empty.
QByteArray encodedName(const QString& path) {
    return path.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(QFileInfo(path).fileName());
}

// A name from the journal: a bare file name in the journal's folder, never a
// way out of it.
QString decodedPath(const QDir& folder, const QByteArray& field, bool* ok) {
    // *ok is only ever cleared here, so one bad field fails the whole journal even though a path
    // is still returned.
    if (field == "-")
        return {};
    const QString name = QUrl::fromPercentEncoding(field);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        *ok = false;
    return folder.filePath(name);
}

struct JournalEntry {
    QString target;
    QString backup; // empty: the target did not exist before
    QString prepared;
};

bool readJournal(const QString& journalPath, QList<JournalEntry>* entries, QString* error) {
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Das Protokoll „%1“ kann nicht gelesen werden: %2")
                     .arg(shown(journalPath), file.errorString());
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QDir folder = QFileInfo(journalPath).absoluteDir();
    bool ok = lines.size() >= 2 && lines.first() == kJournalHeader;
    bool ended = false;
    for (qsizetype i = 1; ok && i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        if (lines[i] == kJournalEnd) {
            ended = true;
            break;
        }
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3) {
            ok = false;
            break;
        }
        JournalEntry entry{decodedPath(folder, fields[0], &ok), decodedPath(folder, fields[1], &ok),
                           decodedPath(folder, fields[2], &ok)};
        // A missing backup ("-") is allowed, but a missing target or prepared file is not.
        ok = ok && !entry.target.isEmpty() && !entry.prepared.isEmpty();
        entries->append(entry);
    }
    if (!ok || !ended) {
        *error = QStringLiteral("Das Protokoll „%1“ ist unvollständig oder beschädigt.")
                     .arg(shown(journalPath));
        return false;
    }
    return true;
}

} // namespace

FileSetReplacement::FileSetReplacement(QString journalPath) : m_journal(std::move(journalPath)) {
}

// Pending files were never handed over, and the prepared file of an item that was not replaced
// still lies under its temporary name, so both are deleted. A replaced item's prepared name is
// already gone, renamed onto its target.
FileSetReplacement::~FileSetReplacement() {
    for (const QString& prepared : std::as_const(m_pending))
        QFile::remove(prepared);
    for (const Item& item : std::as_const(m_items)) {
        if (!item.replaced)
            QFile::remove(item.prepared);
    }
}

QString FileSetReplacement::createPreparedFile(const QString& target, QString* error) {
    const QString path = durable::uniqueSiblingName(target, QStringLiteral("part"));
    QFile file(path);
    // NewOnly refuses an existing file, so a name already taken is never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: %2")
                         .arg(shown(path), file.errorString());
        return {};
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Tracked as pending so that the destructor removes it if the caller calls neither add nor
    // discard.
    m_pending.append(path);
    return path;
}

void FileSetReplacement::add(const QString& prepared, const QString& target) {
    m_pending.removeAll(prepared);
    m_items.append({prepared, target, QString(), false});
}

void FileSetReplacement::discard(const QString& prepared) {
    m_pending.removeAll(prepared);
    m_items.removeIf([&](const Item& item) { return item.prepared == prepared; });
    QFile::remove(prepared);
}

QStringList FileSetReplacement::targets() const {
    QStringList result;
    for (const Item& item : m_items)
        result.append(item.target);
    return result;
}

bool FileSetReplacement::keepBackups(QString* error) {
    for (Item& item : m_items) {
        // A target that does not exist gets no backup. Its empty backup name later tells rollBack
        // and recover to delete the new file instead of restoring an old one.
        if (!exists(item.target))
            continue;
        item.backup = durable::uniqueSiblingName(item.target, QStringLiteral("bak"));
        if (!durable::keepBackup(item.target, item.backup, error)) {
            // This item's backup name is cleared first, so removeBackups deletes only the backups
            // made for earlier items.
            item.backup.clear();
            removeBackups();
            return false;
        }
    }
    return true;
}

bool FileSetReplacement::replaceOne(Item& item, QString* error) {
    // The mode is set on the prepared file before the rename, so the target never appears under
    // its name with the private mode.
    durable::adoptPermissions(item.prepared, item.target);
    if (!durable::replaceFile(item.prepared, item.target, error))
        return false;
    item.replaced = true;
    return true;
}

bool FileSetReplacement::writeJournal(QString* error) const {
    const QString journalFolder = QFileInfo(m_journal).absolutePath();
    QByteArray text = kJournalHeader + '\n';
    for (const Item& item : m_items) {
        // Entries hold only bare names resolved against the journal's folder, so a target
        // elsewhere could not be found again by recover.
        if (QFileInfo(item.target).absolutePath() != journalFolder) {
            *error = QStringLiteral("„%1“ liegt nicht im Ordner des Protokolls").arg(item.target);
            return false;
        }
        text += encodedName(item.target) + '\t' + encodedName(item.backup) + '\t' +
                encodedName(item.prepared) + '\n';
    }
    text += kJournalEnd + '\n';
    // Written aside and renamed, so the journal is either complete or absent.
    const QString temporary = durable::uniqueSiblingName(m_journal, QStringLiteral("part"));
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size() ||
        !file.flush()) {
        *error = QStringLiteral("Das Protokoll „%1“ kann nicht geschrieben werden: %2")
                     .arg(shown(m_journal), file.errorString());
        file.remove();
        return false;
    }
    file.close();
    // The content is synced before the rename, so the journal's name never refers to data not yet
    // on disk. Syncing the folder afterwards makes the rename itself durable.
    if (!durable::syncFile(temporary, error) ||
        !durable::replaceFile(temporary, m_journal, error)) {
        QFile::remove(temporary);
        return false;
    }
    return durable::syncFolder(journalFolder, error);
}

void FileSetReplacement::syncFolders() const {
    QSet<QString> folders;
    for (const Item& item : m_items)
        folders.insert(QFileInfo(item.target).absolutePath());
    for (const QString& folder : std::as_const(folders))
        durable::syncFolder(folder, nullptr);
}

bool FileSetReplacement::commit(QString* error) {
    QString reason;
    // All new contents reach the disk before any name changes; one pass at
    // the end lets the system write them out while they are being made.
    for (const Item& item : std::as_const(m_items)) {
        if (!durable::syncFile(item.prepared, &reason)) {
            if (error)
                *error = reason + QStringLiteral(". Alle Dateien sind auf dem vorherigen Stand.");
            return false;
        }
    }
    if (!keepBackups(&reason)) {
        if (error)
            *error = reason + QStringLiteral(". Alle Dateien sind auf dem vorherigen Stand.");
        return false;
    }
    if (!m_journal.isEmpty()) {
        syncFolders(); // the backup names exist before the journal names them
        // If the journal cannot be written, no target has been touched yet, so removing the
        // backups brings back the previous state entirely.
        if (!writeJournal(&reason)) {
            removeBackups();
            if (error)
                *error = reason + QStringLiteral(". Alle Dateien sind auf dem vorherigen Stand.");
            return false;
        }
    }
    for (Item& item : m_items) {
        if (replaceOne(item, &reason))
            continue;
        // rollBack goes over every item, including those after the failing one, which still only
        // have backups to delete.
        const QStringList unrestored = rollBack();
        syncFolders();
        // The journal is removed only when everything came back; otherwise it stays so that
        // recover can finish later.
        if (unrestored.isEmpty() && !m_journal.isEmpty()) {
            QFile::remove(m_journal);
            syncFolders();
        }
        if (error) {
            *error = reason + QLatin1Char('.');
            *error += unrestored.isEmpty()
                          ? QStringLiteral(" Alle Dateien sind auf dem vorherigen Stand.")
                          : QStringLiteral(" Nicht zurückgesetzt werden konnten: %1")
                                .arg(unrestored.join(QStringLiteral("; ")));
        }
        return false;
    }
    // The new names must be on disk before the old contents are let go.
    syncFolders();
    // Removing the journal after the synced renames marks the commit as done. A crash before this
    // point makes recover undo the whole set.
    if (!m_journal.isEmpty()) {
        QFile::remove(m_journal);
        syncFolders();
    }
    removeBackups();
    return true;
}

QStringList FileSetReplacement::rollBack() {
    QStringList unrestored;
    // Reverse order undoes the later replacements first. Example: for items A, B and C where C's
    // rename failed, C's backup is deleted, then B and A get their backups renamed back, or are
    // deleted if they were new.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        Item& item = *it;
        bool restored = true;
        if (!item.replaced) {
            if (!item.backup.isEmpty())
                QFile::remove(item.backup); // the target was never touched
        } else if (item.backup.isEmpty())
            restored = QFile::remove(item.target);
        else
            restored = durable::replaceFile(item.backup, item.target, nullptr);
        // A failed item keeps its backup name and its replaced flag. The backup file stays on disk
        // and is named in the message.
        if (!restored) {
            // The old content stays under its backup name; say where.
            unrestored.append(item.backup.isEmpty()
                                  ? shown(item.target)
                                  : QStringLiteral("%1 (alter Stand in „%2“)")
                                        .arg(shown(item.target), shown(item.backup)));
            continue;
        }
        item.backup.clear();
        item.replaced = false;
    }
    return unrestored;
}

void FileSetReplacement::removeBackups() {
    for (Item& item : m_items) {
        if (!item.backup.isEmpty())
            QFile::remove(item.backup);
        item.backup.clear();
    }
}

bool FileSetReplacement::recover(const QString& journalPath, QString* error) {
    if (!exists(journalPath))
        return true;
    QList<JournalEntry> entries;
    QString reason;
    if (!readJournal(journalPath, &entries, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    QStringList unrestored;
    // Each entry is undone whether or not its target was replaced. For a target not yet replaced,
    // the backup holds the content the target still has, so renaming it back changes nothing.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        bool restored = true;
        if (it->backup.isEmpty()) {
            if (exists(it->target))
                restored = QFile::remove(it->target);
        } else if (exists(it->backup)) {
            // A missing backup was put back already by an earlier attempt.
            restored = durable::replaceFile(it->backup, it->target, nullptr);
        }
        if (!restored)
            unrestored.append(shown(it->target));
        // Prepared files are deleted in every case, also after a failed restore.
        if (exists(it->prepared))
            QFile::remove(it->prepared);
    }
    const QString folder = QFileInfo(journalPath).absolutePath();
    durable::syncFolder(folder, nullptr);
    // On any failure the journal is kept and a later call repeats the entries. Entries already
    // restored are skipped because their backups no longer exist.
    if (!unrestored.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nach einem abgebrochenen Laden konnten nicht zurückgesetzt "
                                    "werden: %1")
                         .arg(unrestored.join(QStringLiteral("; ")));
        return false;
    }
    QFile::remove(journalPath);
    durable::syncFolder(folder, nullptr);
    return true;
}

void FileSetReplacement::removeLeftovers(const QString& folder, const QString& name) {
    // An empty name matches the leftovers of any file. Example for "Daten.db":
    // ".Daten.db.a1b2c3.bak" and ".Daten.db.a1b2c3.part.Q9xY7z" match, but ".Daten.db.part" does
    // not.
    const QString stem = name.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(name);
    const QRegularExpression leftover(
        QStringLiteral(R"(^\.%1\.[a-z0-9]{6}\.(part|bak)(\.[A-Za-z0-9]{6})?$)").arg(stem));
    const QDir dir(folder);
    // Hidden is needed since every leftover name starts with a dot, and System also lists entries
    // such as dangling links.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : names) {
        if (leftover.match(entry).hasMatch())
            QFile::remove(dir.filePath(entry));
    }
}

} // namespace qv
