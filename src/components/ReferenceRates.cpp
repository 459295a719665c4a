/*
 * Updates the calculator's rates file from a reference-rate file. readReferenceFile() takes its
 * header of currency codes and its row of rates, and updateReferenceRates() matches each code to a
 * short name of the CurrencyTable in the same folder. writeRates() then replaces Tab.txt as a
 * whole. Nothing is written unless every listed rate is valid and at least one currency was
 * updated, and only Tab.txt is written.
 */
#include "components/ReferenceRates.h"

#include "components/CurrencyTable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace qv {

namespace {

// One reference file: the date text of the rates row, and, at matching positions, each currency's
// upper-case code and its rate text.
struct ReferenceFile {
    QString date;
    QStringList codes;
    QList<QString> rates; // as written; "N/A" for a currency without a rate that day
};

QStringList csvFields(const QString& line) {
    // This is a plain comma split, so fields cannot be quoted or contain commas.
    QStringList fields = line.split(QLatin1Char(','));
    for (QString& field : fields)
        field = field.trimmed();
    // The bank's lines end with a comma.
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

std::optional<ReferenceFile> readReferenceFile(const QString& path, QString* error) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Kursdatei \"%1\" kann nicht gelesen werden.").arg(shown);
        return std::nullopt;
    }
    // At most 1 MiB is read, and the bytes are decoded only as UTF-8.
    const QByteArray bytes = file.read(1 << 20);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        QString trimmed = line.trimmed();
        if (trimmed.startsWith(QChar(0xFEFF)))
            trimmed.remove(0, 1);
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    const QString layout = QStringLiteral("Die Datei \"%1\" ist keine Kursdatei: erwartet werden "
                                          "eine Kopfzeile \"Date, USD, JPY, "
                                          "...\" und eine Zeile mit den Kursen.")
                               .arg(shown);
    if (lines.size() < 2) {
        *error = layout;
        return std::nullopt;
    }
    // Only the first two non-blank lines count, and any further rows are ignored.
    const QStringList header = csvFields(lines[0]);
    const QStringList values = csvFields(lines[1]);
    // The header needs "Date" plus at least one code, and both rows must have equally many fields
    // after trailing empty ones are dropped.
    if (header.size() < 2 || header[0].compare(u"Date", Qt::CaseInsensitive) != 0 ||
        values.size() != header.size()) {
        *error = layout;
        return std::nullopt;
    }
    ReferenceFile reference;
    reference.date = values[0];
    for (qsizetype i = 1; i < header.size(); ++i) {
        reference.codes.append(header[i].toUpper());
        reference.rates.append(values[i]);
    }
    return reference;
}

std::optional<double> referenceRate(const QString& text) {
    bool ok = false;
    const double rate = QLocale::c().toDouble(text, &ok);
    // Unlike CurrencyTable::parseRate, this refuses 0 as well as negatives and accepts only a
    // point as decimal separator.
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

bool writeRates(const QString& path, const QList<Currency>& currencies, QString* error) {
    // QSaveFile writes to a temporary file and replaces Tab.txt only on commit(), so a failed
    // write leaves the old rates in place.
    QSaveFile file(path);
    QByteArray text;
    for (const Currency& currency : currencies)
        text += CurrencyTable::formatRate(currency.rate).toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("Die Währungsdatei \"%1\" kann nicht geschrieben werden: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<RatesUpdate> updateReferenceRates(const QString& folder, const QString& ratesFile,
                                                QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    const std::optional<ReferenceFile> reference = readReferenceFile(ratesFile, error);
    if (!reference)
        return std::nullopt;
    const std::optional<CurrencyTable> table = CurrencyTable::read(folder, error);
    if (!table)
        return std::nullopt;

    QList<Currency> currencies = table->currencies();
    RatesUpdate update;
    update.date = reference->date;
    for (qsizetype i = 0; i < reference->codes.size(); ++i) {
        const QString& code = reference->codes[i];
        qsizetype line = -1;
        // The loop has no break, so when two lines share a short name, the last of them is
        // updated.
        for (qsizetype c = 0; c < currencies.size(); ++c) {
            if (currencies[c].shortName.compare(code, Qt::CaseInsensitive) == 0)
                line = c;
        }
        // An unknown code is only noted and does not stop the update.
        if (line < 0) {
            update.notListed.append(code);
            continue;
        }
        if (reference->rates[i].compare(u"N/A", Qt::CaseInsensitive) == 0)
            continue; // no rate that day: the last one stays
        const std::optional<double> rate = referenceRate(reference->rates[i]);
        // One unreadable rate aborts the whole update before anything is written.
        if (!rate) {
            *error = QStringLiteral("Der Kurs \"%1\" für %2 in der Datei \"%3\" ist keine "
                                    "positive Zahl; die Kurse bleiben unverändert.")
                         .arg(reference->rates[i], code, QDir::toNativeSeparators(ratesFile));
            return std::nullopt;
        }
        currencies[line].rate = *rate;
        // The short name is reported as Kurz.txt spells it, while notListed holds the upper-cased
        // codes.
        update.updated.append(currencies[line].shortName);
    }
    if (update.updated.isEmpty()) {
        *error = QStringLiteral("Die Datei \"%1\" enthält keinen Kurs einer Währung des "
                                "Währungsrechners; die Kurse bleiben unverändert.")
                     .arg(QDir::toNativeSeparators(ratesFile));
        return std::nullopt;
    }
    // Names and short names are kept as they are, so only the rates file is
    // replaced; it is replaced as a whole.
    if (!writeRates(QDir(folder).filePath(CurrencyTable::RatesFile), currencies, error))
        return std::nullopt;
    return update;
}

} // namespace qv
