#pragma once

#include <QString>

#include <stdexcept>

namespace qv {

// A key of the calculator that fails: the message is shown and the dialog
// stays open.
class CalculatorError : public std::runtime_error {
public:
    explicit CalculatorError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The arithmetic of the currency calculator. Amounts are typed in the input
// currency and kept in the base currency: an amount is divided by the input
// rate once, when it enters the calculation; a factor or divisor is a plain
// number. "=" shows the result multiplied by the output rate. Operators chain
// from left to right as on a pocket calculator.
//
// The calculator reads the display text when a key needs it and tells the
// dialog what to show; it keeps its state between dialogs.
class CurrencyCalculator {
public:
    enum class Operation { None, Plus, Minus, Times, Divide };

    // "C": a new calculation.
    void clear();
    // Typing into the display (digits, comma, "CE"): the display no longer
    // holds the result of "=".
    void entryChanged() { m_showsResult = false; }
    bool showsResult() const { return m_showsResult; }

    void setInputRate(double rate) { m_rateIn = rate; }
    void setOutputRate(double rate) { m_rateOut = rate; }
    double inputRate() const { return m_rateIn; }
    double outputRate() const { return m_rateOut; }

    // An operator key with `display` as typed: the pending operation takes
    // the number, then `operation` waits for the next one. The display is
    // emptied afterwards. Throws CalculatorError.
    void pressOperator(Operation operation, const QString& display);
    // "=": the result in the output currency; the calculation starts anew.
    // With nothing pending the displayed amount is converted. Throws
    // CalculatorError.
    double pressEquals(const QString& display);

    double accumulator() const { return m_accumulator; }
    Operation pending() const { return m_pending; }

    // A number as the display shows it: up to 15 significant digits, the
    // locale's decimal separator, an exponent only when needed.
    static QString formatNumber(double value);
    // The display text as a number in the locale's format. Throws
    // CalculatorError "'text' ist kein gültiger Gleitkommawert".
    static double parseNumber(const QString& display);

private:
    double amountInBase(double value, double rate) const;
    void apply(Operation operation, double value);

    double m_accumulator = 0;
    Operation m_pending = Operation::None;
    bool m_started = false; // an amount has entered the current calculation
    bool m_showsResult = false;
    double m_rateIn = 1;
    double m_rateOut = 1;
};

} // namespace qv
