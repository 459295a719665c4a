/*
 * Reads and writes query files as lists of lines. Loading strips a UTF-8 byte order mark and
 * decodes the bytes as UTF-8; if they are not valid UTF-8, it falls back to code page 1252. The
 * text is then split into lines. Saving writes each line in UTF-8 through QSaveFile.
 */
#include "search/QueryFile.h"

#include "components/RtfCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace qv {

namespace {

QString decodeQueryText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A single invalid sequence, such as a lone byte above 0x7F, sends the whole file through code
    // page 1252.
    return utf8.hasError() ? decodeCodePage(bytes, 1252) : text;
}

} // namespace

QStringList linesOfText(const QString& text) {
    QString unified = text;
    // CR LF is replaced first so it becomes one break instead of two. "a\r\nb\n" gives ["a", "b"],
    // and empty text gives an empty list.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    unified.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString textOfLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

std::optional<QStringList> loadQueryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return linesOfText(decodeQueryText(bytes));
}

bool saveQueryFile(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : lines) {
        // Returning before commit leaves the temporary file uncommitted, and QSaveFile then
        // discards it.
        if (file.write(line.toUtf8() + "\r\n") < 0)
            return false;
    }
    return file.commit();
}

} // namespace qv
