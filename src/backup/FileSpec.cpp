/*
 * Splits backup file specs into a folder and a wildcard pattern and collects the matching files
 * for one archive. For each spec, collectSourceFiles lists the folder's plain files in name order
 * and keeps those the pattern matches. It counts each file once by canonical path and skips the
 * excluded one. Because an archive stores files under bare names only, a second file with a bare
 * name already taken stops the search with a German error.
 */
#include "backup/FileSpec.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

// Specs may come with either separator: the stored backup settings were
// written on systems that use the backslash.
qsizetype lastSeparator(const QString& spec) {
    // Gives -1 when the spec has no separator at all, and parse then treats the whole text as a
    // pattern.
    return std::max(spec.lastIndexOf(QLatin1Char('/')), spec.lastIndexOf(QLatin1Char('\\')));
}

QString folderPath(const FileSpec& spec) {
    return spec.folder.isEmpty() ? QDir::currentPath() : spec.folder;
}

} // namespace

FileSpec FileSpec::parse(const QString& spec) {
    const qsizetype cut = lastSeparator(spec);
    if (cut < 0)
        return {QString(), spec};
    QString folder = spec.left(cut);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    return {QDir::fromNativeSeparators(folder), spec.mid(cut + 1)};
}

bool FileSpec::matches(const QString& fileName) const {
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(this->pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.isValid() && pattern.match(fileName).hasMatch();
}

bool matchesAnyPattern(const QList<FileSpec>& specs, const QString& fileName) {
    return std::any_of(specs.cbegin(), specs.cend(),
                       [&](const FileSpec& spec) { return spec.matches(fileName); });
}

SourceFileList collectSourceFiles(const QStringList& specs, const QString& excludedPath) {
    SourceFileList result;
    const QString excluded = QFileInfo(excludedPath).canonicalFilePath();
    QSet<QString> seenFiles;
    QHash<QString, QString> pathByBareName;
    for (const QString& text : specs) {
        const FileSpec spec = FileSpec::parse(text);
        // A spec ending in a separator has an empty pattern and is skipped.
        if (spec.pattern.isEmpty())
            continue;
        const QFileInfoList entries = QDir(folderPath(spec)).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (!spec.matches(entry.fileName()))
                continue;
            const QString identity = entry.canonicalFilePath();
            // Comparing canonical paths catches one file reached by two specs or through a link,
            // as well as the archive itself.
            if (identity == excluded || seenFiles.contains(identity))
                continue;
            seenFiles.insert(identity);
            const QString bareName = entry.fileName();
            // Reaching this point returns the files found so far together with the error.
            if (pathByBareName.contains(bareName)) {
                result.error = QStringLiteral("Die Dateien „%1“ und „%2“ tragen denselben Namen; "
                                              "ein Archiv kann nur eine von beiden aufnehmen.")
                                   .arg(QDir::toNativeSeparators(pathByBareName.value(bareName)),
                                        QDir::toNativeSeparators(entry.absoluteFilePath()));
                return result;
            }
            pathByBareName.insert(bareName, entry.absoluteFilePath());
            result.files.append({entry.absoluteFilePath(), bareName, entry.size()});
        }
    }
    return result;
}

} // namespace qv
