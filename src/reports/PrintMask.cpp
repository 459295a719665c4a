/*
 * Formats a number in German notation by a digit mask. The mask's integer part sets how many
 * digits are forced and whether to group them; its fraction sets the most decimals and the forced
 * ones. The number is rounded to that many decimals, then trimmed, padded and joined.
 */
#include "reports/PrintMask.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace qv {

QString formatByPrintMask(double value, const QString& mask) {
    QLocale german(QLocale::German, QLocale::Germany);
    if (mask.isEmpty()) {
        german.setNumberOptions(QLocale::OmitGroupSeparator);
        return german.toString(value, 'g', 15);
    }
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? mask : mask.left(point);
    const QString fraction = point < 0 ? QString() : mask.mid(point + 1);
    // Every '0' or '#' after the point adds a decimal place, and requiredDecimals is the place of
    // the last '0', so "#0#" keeps at least two.
    int decimals = 0, requiredDecimals = 0;
    for (QChar c : fraction) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            ++decimals;
            if (c == QLatin1Char('0'))
                requiredDecimals = decimals;
        }
    }
    const int requiredDigits = int(integerPart.count(QLatin1Char('0')));
    const bool grouped = integerPart.contains(QLatin1Char(','));

    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // The minus sign is shown only if the rounded text has a nonzero digit, so -0.001 with "0.00"
    // gives "0,00".
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString decimalsText = digits.section(QLatin1Char('.'), 1, 1);
    while (decimalsText.size() > requiredDecimals && decimalsText.endsWith(QLatin1Char('0')))
        decimalsText.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')) && whole.size() > requiredDigits)
        whole.remove(0, 1);
    // With no '0' before the point a lone zero is dropped: 0.5 with "#.##" gives ",5". 0 with "#"
    // leaves nothing, which becomes "0" below.
    if (whole == QLatin1String("0") && requiredDigits == 0)
        whole.clear();
    while (whole.size() < requiredDigits)
        whole.prepend(QLatin1Char('0'));
    if (grouped) {
        // This puts a separator every three digits from the right: "1234567" gets one at 4, then
        // at 1, giving "1.234.567".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, german.groupSeparator());
    }
    QString text = whole;
    if (!decimalsText.isEmpty())
        text += german.decimalPoint() + decimalsText;
    if (text.isEmpty())
        text = QStringLiteral("0");
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace qv
