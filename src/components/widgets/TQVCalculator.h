#pragma once

#include "components/CurrencyCalculator.h"
#include "components/TQVComponent.h"

#include <QString>

namespace qv {

// The currency calculator component: a modal pocket calculator
// (TQVCalculatorDialog) that converts between the currencies of the files
// "Namen.txt", "Tab.txt" and "Kurz.txt" in `Path`, the program folder. Its
// arithmetic keeps its state for the life of the component.
class TQVCalculator : public TQVComponent {
    Q_OBJECT
    Q_PROPERTY(QString Currency READ currency WRITE setCurrency)
    Q_PROPERTY(double Outcome READ outcome WRITE setOutcome)
    Q_PROPERTY(QString Path READ path WRITE setPath)

public:
    explicit TQVCalculator(QObject* parent = nullptr);

    QString currency() const { return m_currency; }
    void setCurrency(const QString& currency) { m_currency = currency; }
    double outcome() const { return m_outcome; }
    void setOutcome(double outcome) { m_outcome = outcome; }
    // The folder of the currency files; the program's folder at creation.
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Shows the calculator modally. True after OK, with `Currency` set to the
    // text of the currency field and `Outcome` to the last result of "=";
    // false, both unchanged, when it was closed otherwise. Currency files that
    // cannot be read are reported and the dialog does not open (false).
    bool Execute();

    CurrencyCalculator& calculator() { return m_calculator; }

private:
    QString m_currency = QStringLiteral("Euro");
    double m_outcome = 0;
    QString m_path;
    CurrencyCalculator m_calculator;
};

} // namespace qv
