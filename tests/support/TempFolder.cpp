/*
 * Provides a temporary test folder whose setup steps report problems through reportFailure()
 * instead of throwing, so callers carry on after a failure. withTables() fills it with the
 * schema's empty tables; writeFile() creates missing parent folders first.
 */
#include "TempFolder.h"

#include "Failure.h"

#include "store/EngineError.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::test {

TempFolder::TempFolder(std::source_location where) {
    if (!m_dir.isValid())
        reportFailure(QStringLiteral("no temporary folder: %1").arg(m_dir.errorString()), where);
}

TempFolder& TempFolder::withTables(std::source_location where) {
    try {
        schema::createTables(path());
    } catch (const EngineError& error) {
        reportFailure(QStringLiteral("the empty tables could not be created in %1: %2")
                          .arg(path(), error.message()),
                      where);
    }
    return *this;
}

bool TempFolder::writeFile(const QString& name, const QByteArray& content,
                           std::source_location where) const {
    const QString target = filePath(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // A short write, such as 3 of 5 bytes, counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        reportFailure(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()), where);
        return false;
    }
    return true;
}

} // namespace qv::test
