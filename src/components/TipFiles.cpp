/*
 * Reads the tips folder: the tip count from the index file and the path of one tip's text. The
 * count comes from a line-by-line INI scan that returns the first matching key inside a matching
 * section. The file lookup tries the rich-text name before the plain-text one.
 */
#include "components/TipFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace qv::tipfiles {

namespace {

// The index is a small INI file; its section and key compare without
// regard to case, as the rest of the program's settings do.
std::optional<QString> iniValue(const QByteArray& text, const QString& section,
                                const QString& key) {
    bool inSection = false;
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each header line switches the section on or off, so the key under a later, different
            // header is ignored.
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without "=" and lines with an empty key.
        if (inSection && equals > 0 &&
            line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

int tipCount(const QString& folder) {
    if (folder.isEmpty())
        return 0;
    QFile file(QDir(folder).filePath(IndexFile));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the first 64 KiB of the index is scanned.
    const std::optional<QString> count =
        iniValue(file.read(64 * 1024), QStringLiteral("COUNT"), QStringLiteral("COUNT"));
    bool ok = false;
    const int value = count ? count->toInt(&ok) : 0;
    // A non-number gives 0; for example "-3" gives 0 and "70000" gives 65535.
    return ok ? qBound(0, value, 65535) : 0;
}

QString tipFile(const QString& folder, int number, const QString& letter) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    for (const char* suffix : {".rtf", ".txt"}) {
        const QString path =
            dir.filePath(QStringLiteral("%1_%2%3").arg(number).arg(letter, QLatin1String(suffix)));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace qv::tipfiles
