#pragma once

#include <QList>
#include <QString>

namespace qv {

// Replaces a set of files in one folder by prepared files, all of them or
// none: each target is kept under a backup name until every replacement has
// succeeded; a failure puts the replaced ones back and removes new ones.
// Prepared files that were not committed are removed on destruction.
class FileSetReplacement {
public:
    FileSetReplacement() = default;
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

    // All or none. On failure *error says what failed and whether the old
    // state could be brought back entirely.
    bool commit(QString* error);

private:
    struct Item {
        QString prepared;
        QString target;
        QString backup; // set while the target's old content is kept
        bool replaced = false;
    };
    bool replaceOne(Item& item, QString* error);
    QStringList rollBack();
    void removeBackups();

    QList<Item> m_items;
    QStringList m_pending; // created but not yet added
};

} // namespace qv
