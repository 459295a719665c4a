#pragma once

#include "components/CurrencyCalculator.h"
#include "components/CurrencyTable.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace qv {

class GradientCaption;

// The pocket calculator of TQVCalculator: the display, the currency field,
// the input and output currency lists, the keys and OK. The keyboard works
// as on a pocket calculator: digits, comma, + - * /, Return or "=" for the
// result, Esc for "C", Delete for "CE".
class TQVCalculatorDialog : public QDialog {
    Q_OBJECT

public:
    // `calculator` keeps its state beyond the dialog; `currency` is shown in
    // both lists and the currency field.
    TQVCalculatorDialog(CurrencyCalculator& calculator, const CurrencyTable& currencies,
                        const QString& currency, QWidget* parent = nullptr);

    // The result of the last "=" (0 before the first).
    double result() const { return m_result; }
    QString currencyText() const;

    GradientCaption* Caption = nullptr;
    QLineEdit* display = nullptr;
    QLineEdit* waehrung = nullptr;
    QComboBox* CBgeldein = nullptr;
    QComboBox* CBgeldaus = nullptr;
    QPushButton* SB[10] = {};
    QPushButton* SBkomma = nullptr;
    QPushButton* SBplus = nullptr;
    QPushButton* SBminus = nullptr;
    QPushButton* SBmal = nullptr;
    QPushButton* SBdiv = nullptr;
    QPushButton* SBausgabe = nullptr;
    QPushButton* SBLoeschen = nullptr;
    QPushButton* SBCE = nullptr;
    QPushButton* BOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void fillCurrencyLists(const QString& currency);
    void connectKeys();
    void connectCurrencyList(QComboBox* list, bool input);

    void appendToDisplay(const QString& text);
    void clearEntry();
    void clearAll();
    void pressOperator(CurrencyCalculator::Operation operation);
    void pressEquals();
    bool handleCalculatorKey(const QKeyEvent& key);
    bool currencyListHasFocus() const;

    void chooseInput(qsizetype index);
    void chooseOutput(qsizetype index);
    void checkTypedCurrency(QComboBox* list, bool input);
    QString validChoiceText(bool input) const;
    void showError(const QString& message);

    CurrencyCalculator& m_calculator;
    CurrencyTable m_currencies;
    QString m_openingCurrency;
    qsizetype m_input = -1;
    qsizetype m_output = -1;
    double m_result = 0;
    bool m_checkingCurrency = false;
};

} // namespace qv
