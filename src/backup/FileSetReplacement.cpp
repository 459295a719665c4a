#include "backup/FileSetReplacement.h"

#include "backup/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace qv {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht angelegt werden: %2")
                         .arg(shown(path), file.errorString());
        return {};
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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

bool FileSetReplacement::replaceOne(Item& item, QString* error) {
    durable::adoptPermissions(item.prepared, item.target);
    if (exists(item.target)) {
        item.backup = durable::uniqueSiblingName(item.target, QStringLiteral("bak"));
        if (!durable::keepBackup(item.target, item.backup, error)) {
            item.backup.clear();
            return false;
        }
    }
    if (!durable::replaceFile(item.prepared, item.target, error))
        return false;
    item.replaced = true;
    return true;
}

bool FileSetReplacement::commit(QString* error) {
    QSet<QString> folders;
    for (Item& item : m_items) {
        folders.insert(QFileInfo(item.target).absolutePath());
        QString reason;
        if (!replaceOne(item, &reason)) {
            const QStringList unrestored = rollBack();
            for (const QString& folder : std::as_const(folders))
                durable::syncFolder(folder, nullptr);
            if (error) {
                *error = reason + QLatin1Char('.');
                *error += unrestored.isEmpty()
                              ? QStringLiteral(" Alle Dateien sind auf dem vorherigen Stand.")
                              : QStringLiteral(" Nicht zurückgesetzt werden konnten: %1")
                                    .arg(unrestored.join(QStringLiteral("; ")));
            }
            return false;
        }
    }
    // The new names must be on disk before the old contents are let go.
    for (const QString& folder : std::as_const(folders))
        durable::syncFolder(folder, nullptr);
    removeBackups();
    return true;
}

QStringList FileSetReplacement::rollBack() {
    QStringList unrestored;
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

} // namespace qv
