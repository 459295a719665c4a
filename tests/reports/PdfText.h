#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv::test {

// The text of each page of a PDF as pdftotext reads it (layout kept).
inline QStringList pdfPages(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {QStringLiteral("<pdftotext failed>")};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The words of a page in reading order, blanks collapsed.
inline QString words(const QString& pageText) {
    return pageText.simplified();
}

} // namespace qv::test
