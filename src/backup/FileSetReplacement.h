#pragma once

#include <QList>
#include <QString>

namespace qv {

// Replaces a set of files in one folder by prepared files, all of them or
// none: each target is kept under a backup name until every replacement has
// succeeded; a failure puts the replaced ones back and removes new ones.
// Prepared files that were not committed are removed on destruction.
//
// With a journal the same holds across a crash: before the first target is
// replaced, the journal names every target, its backup and its prepared
// file; it is removed once the last replacement is on disk. recover() reads
// a journal that a crash left behind and puts the old files back.
class FileSetReplacement {
public:
    // `journalPath` empty: no journal. With one, all targets must lie in the
    // journal's folder.
    explicit FileSetReplacement(QString journalPath = {});
    ~FileSetReplacement();
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    // A new empty private file beside `target`, to be filled by the caller.
    // Empty when none can be created (error in *error).
    QString createPreparedFile(const QString& target, QString* error);
    // `prepared` (from createPreparedFile) is to replace `target`.
    void add(const QString& prepared, const QString& target);
    // Drops a file prepared for a target that is not to be replaced after all.
    void discard(const QString& prepared);

    qsizetype count() const { return m_items.size(); }
    QStringList targets() const;

    // All or none. The prepared files are written to disk first (one pass,
    // after all of them are complete). On failure *error says what failed and
    // whether the old state could be brought back entirely.
    bool commit(QString* error);

    // Undoes a commit that a crash interrupted, as recorded in the journal:
    // every target gets its old content back (a target that did not exist
    // before is removed), the prepared files and the journal go. True when
    // there was no journal or everything is back; a journal that cannot be
    // carried out entirely stays for the next attempt.
    static bool recover(const QString& journalPath, QString* error);

    // Removes the hidden temporary files that an interrupted replacement or
    // save can leave in `folder` (".<name>.xxxxxx.part", ".bak", and the
    // zip library's ".part.XXXXXX"); with `name` only those of that file.
    // Only for a folder locked by the caller and without a pending journal.
    static void removeLeftovers(const QString& folder, const QString& name = {});

private:
    struct Item {
        QString prepared;
        QString target;
        QString backup; // set while the target's old content is kept
        bool replaced = false;
    };
    bool keepBackups(QString* error);
    bool replaceOne(Item& item, QString* error);
    QStringList rollBack();
    void removeBackups();
    bool writeJournal(QString* error) const;
    void syncFolders() const;

    QString m_journal;
    QList<Item> m_items;
    QStringList m_pending; // created but not yet added
};

} // namespace qv
