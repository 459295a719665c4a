#pragma once

#include <QString>

namespace qv::durable {

// File steps for replacing files so that a crash or a failure at any point
// leaves either the old or the new content under the final name. Each step
// returns false and puts a German reason into *error on failure.

bool syncFile(const QString& path, QString* error);
bool syncFolder(const QString& folder, QString* error);

// rename(2): replaces `to` in one step; both must lie in one file system.
bool replaceFile(const QString& from, const QString& to, QString* error);

// A second name for the content of `path` (a hard link, or a copy where the
// file system has no links), so that `path` itself can be replaced.
bool keepBackup(const QString& path, const QString& backupPath, QString* error);

// A free hidden name beside `path`: "<folder>/.<name>.XXXXXX.<tag>".
QString uniqueSiblingName(const QString& path, const QString& tag);

// Temporary files are created private; the file that replaces `model` gets
// the model's permissions, a new file the usual ones (0666 less the umask).
void adoptPermissions(const QString& path, const QString& model);

} // namespace qv::durable
