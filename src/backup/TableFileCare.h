#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv {

// Care of the table files around a save and a restore. A table file is a
// database file with a rollback journal: a writer killed in the middle
// leaves "<file>-journal", and the next read-write open of the file rolls it
// back. A file is only complete on its own once that has happened, and a
// journal must never meet a file other than its own.
namespace tablecare {

// The table files ("*.db", any letter case) directly in `folder`, sorted.
QStringList tableFilesIn(const QString& folder);

// Opens the file read-write and reads from it, which rolls back a pending
// journal. A file that is not a database is left alone (true). False with a
// German reason when the file cannot be settled.
bool settleTableFile(const QString& path, QString* error);

// Before files are replaced: settles each existing target, then removes any
// journal beside a target, so that no journal of an old table is ever
// applied to the new file of its name.
bool prepareForReplacement(const QStringList& targets, QString* error);

// The table files of a folder settled and held still for a save: while the
// object lives, a writer in another process cannot change them, so each is
// copied whole. Held files are released on destruction.
class HeldTableFiles {
public:
    HeldTableFiles();
    ~HeldTableFiles();
    HeldTableFiles(const HeldTableFiles&) = delete;
    HeldTableFiles& operator=(const HeldTableFiles&) = delete;

    // False (German reason in *error) when a file cannot be settled or held;
    // what was held is released again then.
    bool hold(const QString& folder, QString* error);
    void release();

private:
    struct Held;
    std::vector<std::unique_ptr<Held>> m_held;
};

} // namespace tablecare
} // namespace qv
