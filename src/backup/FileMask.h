#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// One entry of an archiver's file list: "<folder>/<pattern>" or a bare
// pattern such as "*.db". Patterns use '*', '?' and [...] and compare without
// regard to letter case, so "*.db" takes "Termine.DB" too.
struct FileMask {
    QString folder;  // empty for a bare pattern
    QString pattern; // the last component of the mask

    static FileMask parse(const QString& mask);
    bool matches(const QString& fileName) const;
};

bool matchesAnyPattern(const QList<FileMask>& masks, const QString& fileName);

// A file found for the archive: where it lies and the bare name it is stored under.
struct SourceFile {
    QString path;
    QString bareName;
    qint64 size = 0;
};

struct SourceFileList {
    QList<SourceFile> files;
    QString error; // German; set when the masks cannot be put into one archive
};

// The regular files directly in each mask's folder (bare patterns: the
// current folder) that match its pattern, each file once, in mask order;
// hidden dot files are not taken.
// `excludedPath` (the archive itself) is never taken.
SourceFileList collectSourceFiles(const QStringList& masks, const QString& excludedPath);

} // namespace qv
