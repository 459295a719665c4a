#include "components/SingleInstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace qv {

SingleInstanceGuard::SingleInstanceGuard(const QString& name, const QString& folder)
    : m_path(QDir(folder.isEmpty() ? defaultFolder() : folder)
                 .filePath(name + QLatin1String(".lock"))),
      m_lock(std::make_unique<QLockFile>(m_path)) {
    // With a stale time, a second start could take over the lock of a program
    // that has merely run longer than that (where the file system keeps no
    // native lock to stop it); only a dead owner makes the lock stale here.
    m_lock->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::tryAcquire() {
    if (!m_acquired)
        m_acquired = m_lock->tryLock(0);
    return m_acquired;
}

QString SingleInstanceGuard::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // The temporary folder is shared by all users: keep the lock per user.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("user");
    const QString folder = QDir::temp().filePath(QStringLiteral("qv-pendrova-") + user);
    QDir().mkpath(folder);
    return folder;
}

} // namespace qv
