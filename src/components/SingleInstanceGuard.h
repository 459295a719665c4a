#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace qv {

// Refuses a second running instance of the program: a lock file in the user's
// runtime folder, held while the process runs. The lock of a process that
// ended without releasing it (a crash, a forced end) does not block the next
// start, however old it is or is not.
class SingleInstanceGuard {
public:
    static inline const QString ProgramLockName = QStringLiteral("QVPDrovO60");

    // `folder` empty: the user's runtime folder, or the temporary folder when
    // the system has none.
    explicit SingleInstanceGuard(const QString& name = ProgramLockName, const QString& folder = {});
    ~SingleInstanceGuard(); // releases the lock
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process now holds the lock (also when it held it before);
    // false when another running process holds it or the lock file cannot be
    // created.
    bool tryAcquire();
    bool isAcquired() const { return m_acquired; }
    QString lockFilePath() const { return m_path; }

    static QString defaultFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};

} // namespace qv
