/*
 * Carries out the currency calculator's keys. Amounts are converted into the base currency as they
 * enter, chained left to right in one accumulator, and converted to the output currency on "=".
 * Every failure is thrown as CalculatorError with a German message.
 */
#include "components/CurrencyCalculator.h"

#include <QLocale>

#include <cmath>

namespace qv {

namespace {

const QString DivisionByZero = QStringLiteral("Gleitkommadivision durch Null");
const QString InvalidOperation = QStringLiteral("Fehler bei Gleitkomma-Operation");

double divided(double dividend, double divisor) {
    // 0/0 is reported as an invalid operation, and any other division by zero as division by zero.
    if (divisor == 0)
        throw CalculatorError(dividend == 0 ? InvalidOperation : DivisionByZero);
    return dividend / divisor;
}

} // namespace

void CurrencyCalculator::clear() {
    m_accumulator = 0;
    m_pending = Operation::None;
    m_started = false;
    m_showsResult = false;
}

double CurrencyCalculator::amountInBase(double value, double rate) const {
    return divided(value, rate);
}

void CurrencyCalculator::apply(Operation operation, double value) {
    switch (operation) {
    // With an input rate of 2, typing 10 stores 5; pressing "+" and then "=" with 6 adds 3 to give
    // 8, which pressEquals shows as 8 times the output rate.
    case Operation::None:
        m_accumulator = amountInBase(value, m_rateIn);
        break;
    case Operation::Plus:
        m_accumulator += amountInBase(value, m_rateIn);
        break;
    case Operation::Minus:
        m_accumulator -= amountInBase(value, m_rateIn);
        break;
    case Operation::Times:
        m_accumulator *= value;
        break;
    case Operation::Divide:
        m_accumulator = divided(m_accumulator, value);
        break;
    }
    // Overflow, such as 1e308 times 10, leaves an infinite accumulator and is reported as an
    // invalid operation.
    if (!std::isfinite(m_accumulator))
        throw CalculatorError(InvalidOperation);
}

void CurrencyCalculator::pressOperator(Operation operation, const QString& display) {
    const double value = parseNumber(display);
    if (m_showsResult) {
        // Going on with a result: the amount shown is in the output currency.
        m_accumulator = amountInBase(value, m_rateOut);
        m_showsResult = false;
    } else {
        // The first amount of a calculation replaces the accumulator; each later one goes through
        // the operator pressed before it.
        apply(m_started ? m_pending : Operation::None, value);
    }
    m_started = true;
    m_pending = operation;
}

double CurrencyCalculator::pressEquals(const QString& display) {
    if (m_showsResult && m_pending == Operation::None)
        return parseNumber(display); // "=" again: the result stays
    const double value = parseNumber(display);
    apply(m_started ? m_pending : Operation::None, value);
    const double result = m_accumulator * m_rateOut;
    if (!std::isfinite(result))
        throw CalculatorError(InvalidOperation);
    // clear() also resets the pending operation, so a second "=" finds nothing pending and only
    // returns the display.
    clear();
    m_showsResult = true;
    return result;
}

QString CurrencyCalculator::formatNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (value == 0)
        value = 0; // no "-0"
    return locale.toString(value, 'g', 15);
}

double CurrencyCalculator::parseNumber(const QString& display) {
    bool ok = false;
    const double value = QLocale().toDouble(display.trimmed(), &ok);
    // Blank text is refused outright, and the current locale decides the decimal separator.
    if (!ok || display.trimmed().isEmpty())
        throw CalculatorError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(display));
    return value;
}

} // namespace qv
