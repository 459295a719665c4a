/*
 * Splits archive masks into a folder and a wildcard pattern and gathers the matching files for one
 * archive. collectSourceFiles parses each mask, lists the plain files of its folder in name order
 * and keeps those whose names match. Each file is recorded once by canonical path. Bare names are
 * tracked as well, since an archive stores files under the bare name only, so a second file with a
 * bare name already used ends the search with a German error.
 */
#include "backup/FileMask.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

// Masks may come with either separator: the stored backup settings were
// written on systems that use the backslash.
qsizetype lastSeparator(const QString& mask) {
    // Gives -1 when neither separator occurs, which parse takes as a bare pattern.
    return std::max(mask.lastIndexOf(QLatin1Char('/')), mask.lastIndexOf(QLatin1Char('\\')));
}

QString folderPath(const FileMask& mask) {
    return mask.folder.isEmpty() ? QDir::currentPath() : mask.folder;
}

} // namespace

FileMask FileMask::parse(const QString& mask) {
    const qsizetype cut = lastSeparator(mask);
    if (cut < 0)
        return {QString(), mask};
    QString folder = mask.left(cut);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    return {QDir::fromNativeSeparators(folder), mask.mid(cut + 1)};
}

bool FileMask::matches(const QString& fileName) const {
    // The expression is built anew on each call, and the wildcard form must match the whole name,
    // not a part of it.
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(this->pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.isValid() && pattern.match(fileName).hasMatch();
}

bool matchesAnyPattern(const QList<FileMask>& masks, const QString& fileName) {
    return std::any_of(masks.cbegin(), masks.cend(),
                       [&](const FileMask& mask) { return mask.matches(fileName); });
}

SourceFileList collectSourceFiles(const QStringList& masks, const QString& excludedPath) {
    SourceFileList result;
    const QString excluded = QFileInfo(excludedPath).canonicalFilePath();
    QSet<QString> seenFiles;
    QHash<QString, QString> pathByBareName;
    for (const QString& text : masks) {
        const FileMask mask = FileMask::parse(text);
        if (mask.pattern.isEmpty())
            continue;
        const QFileInfoList entries = QDir(folderPath(mask)).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (!mask.matches(entry.fileName()))
                continue;
            // Comparing canonical paths makes one file reached through two masks, or through a
            // link, count once. It also recognises the archive itself.
            const QString identity = entry.canonicalFilePath();
            if (identity == excluded || seenFiles.contains(identity))
                continue;
            seenFiles.insert(identity);
            const QString bareName = entry.fileName();
            if (pathByBareName.contains(bareName)) {
                // The files gathered so far stay in result.files beside the error.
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
