/*
 * Reads the calculator's three parallel currency files into a CurrencyTable. Each file is decoded,
 * split into lines and stripped of trailing blank lines. Line i of all three files then becomes
 * currency i once its rate passes the check. Lookup by name or short name and the German rate
 * format for writing live here too.
 */
#include "components/CurrencyTable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>

namespace qv {

namespace {

// The files come from editors of every age: UTF-8, else Windows-1252.
QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A decoder error marks the bytes as not UTF-8; the whole file is then decoded again as
    // Windows-1252, or as Latin-1 where that codec is unavailable.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252");
    return windows.isValid() ? QString(windows.decode(bytes)) : QString::fromLatin1(bytes);
}

std::optional<QStringList> readLines(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Währungsdatei \"%1\" kann nicht gelesen werden.")
                     .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    QString text = decodeText(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Windows line ends become plain newlines before splitting, so no line keeps a carriage
    // return.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Dropping trailing blank lines lets a final newline pass without counting as an extra
    // currency, while a blank line inside Tab.txt still fails as a rate.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

std::optional<CurrencyTable> CurrencyTable::read(const QString& folder, QString* error) {
    QString ignored;
    // Callers may pass null, and messages then go to a local string.
    if (!error)
        error = &ignored;
    const QDir dir(folder);
    const auto names = readLines(dir.filePath(NamesFile), error);
    if (!names)
        return std::nullopt;
    const auto rates = readLines(dir.filePath(RatesFile), error);
    if (!rates)
        return std::nullopt;
    const auto shortNames = readLines(dir.filePath(ShortNamesFile), error);
    if (!shortNames)
        return std::nullopt;
    // Counts are compared after trailing blanks are dropped; files of 3, 2 and 3 lines give the
    // message with those three numbers.
    if (names->size() != rates->size() || names->size() != shortNames->size()) {
        *error = QStringLiteral("Die Währungsdateien \"%1\", \"%2\" und \"%3\" haben nicht gleich "
                                "viele Zeilen (%4, %5 und %6).")
                     .arg(NamesFile, RatesFile, ShortNamesFile)
                     .arg(names->size())
                     .arg(rates->size())
                     .arg(shortNames->size());
        return std::nullopt;
    }
    if (names->isEmpty()) {
        *error = QStringLiteral("Die Währungsdatei \"%1\" nennt keine Währung.").arg(NamesFile);
        return std::nullopt;
    }
    CurrencyTable table;
    for (qsizetype i = 0; i < names->size(); ++i) {
        const std::optional<double> rate = parseRate(rates->at(i));
        if (!rate) {
            *error = QStringLiteral("Zeile %1 der Währungsdatei \"%2\" ist kein gültiger Kurs: "
                                    "\"%3\".")
                         .arg(i + 1)
                         .arg(RatesFile, rates->at(i).trimmed());
            return std::nullopt;
        }
        table.m_currencies.append(
            Currency{names->at(i).trimmed(), *rate, shortNames->at(i).trimmed()});
    }
    return table;
}

qsizetype CurrencyTable::find(const QString& text) const {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_currencies.size(); ++i) {
        // All names are searched before any short name, so a name match on a later line beats a
        // short-name match on an earlier one; within each pass the first line wins.
        if (m_currencies[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (qsizetype i = 0; i < m_currencies.size(); ++i) {
        if (m_currencies[i].shortName.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CurrencyTable::formatRate(double rate) {
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    // With 'g' and 15 digits, 1.95583 becomes "1,95583" and 1000 becomes "1000".
    return german.toString(rate, 'g', 15);
}

std::optional<double> CurrencyTable::parseRate(const QString& text) {
    // One decimal separator, comma or point; "1.234,5" is refused.
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // After the swap the C locale parses, so "1,5" and "1.5" both give 1.5.
    const double rate = QLocale::c().toDouble(number, &ok);
    // A rate of 0 is read; the calculator reports the division when it is used.
    if (!ok || !std::isfinite(rate) || rate < 0)
        return std::nullopt;
    return rate;
}

} // namespace qv
