#pragma once

#include <QString>

namespace qv {

// An advisory lock on a folder (flock on the folder itself), held for the
// life of the object. Saves and restores that touch the same folder take it,
// so that one never removes the temporary files of another that is still
// running; the system drops it when the process ends, however it ends.
// Where the file system offers no such locks, the object holds none.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace qv
