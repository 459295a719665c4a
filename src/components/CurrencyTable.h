#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// One currency of the calculator: line i of the three parallel files.
struct Currency {
    QString name;      // "Namen.txt": shown in the currency lists
    double rate = 1;   // "Tab.txt": units of this currency per unit of the base currency
    QString shortName; // "Kurz.txt": shown in the currency field
};

// The currency files "Namen.txt", "Tab.txt" and "Kurz.txt" of a folder. Line
// i of each file describes currency i; currency 0 starts as the choice of
// both lists, and a rate of 1 on its line makes it the base currency.
class CurrencyTable {
public:
    static inline const QString NamesFile = QStringLiteral("Namen.txt");
    static inline const QString RatesFile = QStringLiteral("Tab.txt");
    static inline const QString ShortNamesFile = QStringLiteral("Kurz.txt");

    // Reads the three files of `folder`. Nothing, with a German message in
    // *error, when a file cannot be read, the files differ in length, a rate
    // is not a number of 0 or more, or there is no currency at all.
    static std::optional<CurrencyTable> read(const QString& folder, QString* error);

    const QList<Currency>& currencies() const { return m_currencies; }
    qsizetype size() const { return m_currencies.size(); }
    const Currency& at(qsizetype index) const { return m_currencies.at(index); }

    // The line of the currency whose name or short name is `text` (case and
    // surrounding blanks aside), or -1.
    qsizetype find(const QString& text) const;

    // A rate as the files write it: the German decimal comma, no grouping.
    static QString formatRate(double rate);
    // A rate as the files hold it: decimal comma or point; nothing when the
    // text is not a number of 0 or more.
    static std::optional<double> parseRate(const QString& text);

private:
    QList<Currency> m_currencies;
};

} // namespace qv
