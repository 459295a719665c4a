/*
 * Builds and runs the pocket calculator dialog. Keys and the keyboard add text to the display, and
 * the operators and "=" hand that text to the caller's CurrencyCalculator, which converts using
 * the rates of the chosen input and output currencies. That calculator outlives the dialog, so the
 * constructor clears it and sets both rates before the lists are filled. Key presses on the
 * dialog, the display, the keys and OK all pass through eventFilter, which hands calculator keys
 * to handleCalculatorKey unless a currency list has the focus. A typed currency name changes a
 * rate only when the table lists it.
 */
#include "components/widgets/TQVCalculatorDialog.h"

#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QValidator>

namespace qv {

namespace {

// appendToDisplay checks the same limit before it adds a key's text, so keys and typing share the
// 15-character bound.
constexpr int MaxTypedCharacters = 15;
// The code shown in the currency field after "=" while no output currency has been chosen
// (m_output still -1).
const QString NoOutputCode = QStringLiteral("Euro");

// What the user types into the display: at most 15 characters, letters (an
// exponent "e") shown in lower case. Results set by the calculator may be
// longer.
class TypedDisplayValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Lower-cases the input in place, so a typed "E" shows as "e". Only the length is checked: any
    // text of 15 characters or fewer is Acceptable, and a 16th character is refused.
    State validate(QString& input, int&) const override {
        input = input.toLower();
        return input.size() > MaxTypedCharacters ? Invalid : Acceptable;
    }
};

QPushButton* calculatorKey(QWidget* parent, const QString& text, const QString& name) {
    auto* key = new QPushButton(text, parent);
    key->setObjectName(name);
    // Without autoDefault a focused key does not become the default button. With TabFocus a click
    // leaves the focus where it was, so Return keeps going to the dialog's key handling.
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::TabFocus);
    key->setFixedSize(44, 32);
    return key;
}

} // namespace

TQVCalculatorDialog::TQVCalculatorDialog(CurrencyCalculator& calculator,
                                         const CurrencyTable& currencies, const QString& currency,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_calculator(calculator),
      m_currencies(currencies), m_openingCurrency(currency) {
    setObjectName(QStringLiteral("TQVCalculatorDialog"));
    setWindowTitle(QStringLiteral("TQV-Calculator"));
    // The calculator belongs to the component and keeps its state, so every opening starts from a
    // cleared state.
    m_calculator.clear();
    // Precondition: the table holds at least one currency. Both rates start at the first entry's
    // rate, and stay there when the opening currency is not listed.
    const double baseRate = m_currencies.at(0).rate;
    m_calculator.setInputRate(baseRate);
    m_calculator.setOutputRate(baseRate);
    // The widgets must exist before the lists are filled and before the keys are connected.
    buildLayout();
    fillCurrencyLists(currency);
    connectKeys();
    // The dialog filters its own key presses too, besides those of the display, the keys and OK,
    // so the keyboard works wherever the focus sits outside the lists.
    installEventFilter(this);
}

void TQVCalculatorDialog::buildLayout() {
    Caption = new GradientCaption(this);
    auto* body = layOutBelowCaption(this, Caption);

    display = named(new QLineEdit(this), "display");
    display->setAlignment(Qt::AlignRight);
    display->setStyleSheet(
        QStringLiteral("QLineEdit { background: black; color: yellow; font-weight: bold; }"));
    QFont big = display->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    display->setFont(big);
    display->setValidator(new TypedDisplayValidator(display));
    // Digits, the comma and the operators typed into the display are taken by eventFilter and go
    // through appendToDisplay or pressOperator. Other characters, such as "e", reach the line edit
    // and its validator.
    display->installEventFilter(this);
    body->addWidget(display);

    waehrung = named(new QLineEdit(this), "waehrung");
    // The field is read-only and outside the tab order. It shows the short name of the input
    // currency, and after "=" that of the output currency. fillCurrencyLists replaces this first
    // text at once.
    waehrung->setReadOnly(true);
    waehrung->setFocusPolicy(Qt::NoFocus);
    waehrung->setAlignment(Qt::AlignRight);
    waehrung->setText(QStringLiteral("EURO"));
    body->addWidget(waehrung);

    auto* lists = new QGridLayout;
    CBgeldein = named(new QComboBox(this), "CBgeldein");
    CBgeldaus = named(new QComboBox(this), "CBgeldaus");
    auto* inLabel = new QLabel(QStringLiteral("&Eingabe:"), this);
    auto* outLabel = new QLabel(QStringLiteral("&Ausgabe:"), this);
    inLabel->setBuddy(CBgeldein);
    outLabel->setBuddy(CBgeldaus);
    for (QComboBox* list : {CBgeldein, CBgeldaus}) {
        // The lists are editable so a currency can be typed. NoInsert keeps typed text from
        // becoming a new entry; checkTypedCurrency decides what is accepted.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setMinimumContentsLength(16);
    }
    lists->addWidget(inLabel, 0, 0);
    lists->addWidget(CBgeldein, 0, 1);
    lists->addWidget(outLabel, 1, 0);
    lists->addWidget(CBgeldaus, 1, 1);
    body->addLayout(lists);

    // The index into SB equals the digit shown on the key, which connectKeys relies on when it
    // appends QString::number(digit).
    for (int digit = 0; digit <= 9; ++digit)
        SB[digit] = calculatorKey(this, QString::number(digit), QStringLiteral("SB%1").arg(digit));
    SBkomma = calculatorKey(this, QStringLiteral(","), QStringLiteral("SBkomma"));
    SBplus = calculatorKey(this, QStringLiteral("+"), QStringLiteral("SBplus"));
    SBminus = calculatorKey(this, QStringLiteral("-"), QStringLiteral("SBminus"));
    SBmal = calculatorKey(this, QStringLiteral("*"), QStringLiteral("SBmal"));
    SBdiv = calculatorKey(this, QStringLiteral("/"), QStringLiteral("SBdiv"));
    SBausgabe = calculatorKey(this, QStringLiteral("="), QStringLiteral("SBausgabe"));
    SBLoeschen = calculatorKey(this, QStringLiteral("C"), QStringLiteral("SBLoeschen"));
    SBCE = calculatorKey(this, QStringLiteral("CE"), QStringLiteral("SBCE"));
    BOK = named(new QPushButton(QStringLiteral("OK"), this), "BOK");
    BOK->setDefault(true);
    BOK->setFixedHeight(32);
    BOK->installEventFilter(this);

    auto* keys = new QGridLayout;
    keys->setSpacing(4);
    // The layout follows a pocket calculator. Rows 2 and 3 have only four keys, which leaves
    // column 4 free for OK.
    const QList<QList<QPushButton*>> rows = {{SB[7], SB[8], SB[9], SBdiv, SBLoeschen},
                                             {SB[4], SB[5], SB[6], SBmal, SBCE},
                                             {SB[1], SB[2], SB[3], SBminus},
                                             {SB[0], SBkomma, SBausgabe, SBplus}};
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            rows[row][column]->installEventFilter(this);
            keys->addWidget(rows[row][column], row, column);
        }
    }
    // OK spans rows 2 and 3 of column 4. Its height therefore grows from the 32 set above to 68:
    // two key heights of 32 plus the spacing of 4.
    keys->addWidget(BOK, 2, 4, 2, 1);
    BOK->setFixedHeight(68);
    body->addLayout(keys);
}

void TQVCalculatorDialog::fillCurrencyLists(const QString& currency) {
    for (QComboBox* list : {CBgeldein, CBgeldaus}) {
        // The blocker keeps adding the items and setting the index and text from emitting the
        // list's change signals.
        const QSignalBlocker quiet(list);
        for (const Currency& c : m_currencies.currencies())
            list->addItem(c.name);
        // No entry is selected, and the opening currency shows as text, even one the table does
        // not list.
        list->setCurrentIndex(-1);
        list->setEditText(currency);
    }
    // The field shows the opening name in capitals: for example "Euro" becomes "EURO".
    waehrung->setText(currency.toUpper());
    // An opening currency of the list is chosen in both lists, so the rates
    // are those of the currency the dialog names.
    const qsizetype index = m_currencies.find(currency);
    // When the currency is not found, m_input and m_output stay -1 and both rates keep the first
    // entry's rate set in the constructor.
    if (index >= 0) {
        for (QComboBox* list : {CBgeldein, CBgeldaus}) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(int(index));
            list->setEditText(currency);
        }
        m_input = m_output = index;
        m_calculator.setInputRate(m_currencies.at(index).rate);
        m_calculator.setOutputRate(m_currencies.at(index).rate);
    }
}

void TQVCalculatorDialog::connectKeys() {
    for (int digit = 0; digit <= 9; ++digit)
        connect(SB[digit], &QPushButton::clicked, this,
                [this, digit] { appendToDisplay(QString::number(digit)); });
    connect(SBkomma, &QPushButton::clicked, this, [this] { appendToDisplay(QStringLiteral(",")); });
    using Op = CurrencyCalculator::Operation;
    connect(SBplus, &QPushButton::clicked, this, [this] { pressOperator(Op::Plus); });
    connect(SBminus, &QPushButton::clicked, this, [this] { pressOperator(Op::Minus); });
    connect(SBmal, &QPushButton::clicked, this, [this] { pressOperator(Op::Times); });
    connect(SBdiv, &QPushButton::clicked, this, [this] { pressOperator(Op::Divide); });
    connect(SBausgabe, &QPushButton::clicked, this, &TQVCalculatorDialog::pressEquals);
    connect(SBLoeschen, &QPushButton::clicked, this, &TQVCalculatorDialog::clearAll);
    connect(SBCE, &QPushButton::clicked, this, &TQVCalculatorDialog::clearEntry);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    // appendToDisplay and clearEntry report changes to the entry the same way, so the calculator
    // hears of every edit, typed or keyed.
    connect(display, &QLineEdit::textEdited, this, [this] { m_calculator.entryChanged(); });
    connectCurrencyList(CBgeldein, true);
    connectCurrencyList(CBgeldaus, false);
}

void TQVCalculatorDialog::connectCurrencyList(QComboBox* list, bool input) {
    // activated fires only on a user's choice, so the setCurrentIndex calls made under
    // QSignalBlocker elsewhere never reach chooseInput or chooseOutput through it.
    connect(list, &QComboBox::activated, this,
            [this, input](int index) { input ? chooseInput(index) : chooseOutput(index); });
    // While the user types, a text that already names a listed currency takes effect at once. Any
    // other text waits for editingFinished and checkTypedCurrency.
    connect(list->lineEdit(), &QLineEdit::textEdited, this, [this, input](const QString& text) {
        const qsizetype index = m_currencies.find(text);
        if (index >= 0)
            input ? chooseInput(index) : chooseOutput(index);
    });
    connect(list->lineEdit(), &QLineEdit::editingFinished, this,
            [this, list, input] { checkTypedCurrency(list, input); });
}

void TQVCalculatorDialog::chooseInput(qsizetype index) {
    // An index out of range, such as -1 from find, is ignored and the previous choice stays.
    if (index < 0 || index >= m_currencies.size())
        return;
    m_input = index;
    // Only the input choice updates the currency field. The output's short name appears there
    // after "=".
    waehrung->setText(m_currencies.at(index).shortName.toUpper());
    m_calculator.setInputRate(m_currencies.at(index).rate);
}

void TQVCalculatorDialog::chooseOutput(qsizetype index) {
    if (index < 0 || index >= m_currencies.size())
        return;
    m_output = index;
    // The currency field is left unchanged here; pressEquals shows the output's short name.
    m_calculator.setOutputRate(m_currencies.at(index).rate);
}

QString TQVCalculatorDialog::validChoiceText(bool input) const {
    const qsizetype index = input ? m_input : m_output;
    // Before any valid choice the opening currency counts as the valid text, so leaving it
    // untouched raises no message.
    return index >= 0 ? m_currencies.at(index).name : m_openingCurrency;
}

// Text typed into a currency list must name a listed currency; anything else
// is refused and the list shows its last valid choice again.
void TQVCalculatorDialog::checkTypedCurrency(QComboBox* list, bool input) {
    // Guards against re-entry. Showing the message box or resetting the text can make the line
    // edit finish editing again while this call is still running.
    if (m_checkingCurrency)
        return;
    m_checkingCurrency = true;
    const QString typed = list->currentText();
    const qsizetype index = m_currencies.find(typed);
    if (index >= 0) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(int(index));
        input ? chooseInput(index) : chooseOutput(index);
    } else if (typed.trimmed().compare(validChoiceText(input), Qt::CaseInsensitive) != 0) {
        showError(QStringLiteral("\"%1\" ist keine Währung der Liste. Bitte wählen Sie eine "
                                 "Währung aus der Liste.")
                      .arg(typed.trimmed()));
        const QSignalBlocker quiet(list);
        list->setEditText(validChoiceText(input));
    }
    m_checkingCurrency = false;
}

void TQVCalculatorDialog::appendToDisplay(const QString& text) {
    // After "=" a pocket calculator starts a new number.
    if (m_calculator.showsResult())
        display->clear();
    m_calculator.entryChanged();
    // A key that would take the text past 15 characters is dropped. For example, with 15
    // characters shown a further digit is ignored, though entryChanged has already been reported.
    if (display->text().size() + text.size() > MaxTypedCharacters)
        return;
    display->setText(display->text() + text);
}

void TQVCalculatorDialog::clearEntry() {
    display->clear();
    m_calculator.entryChanged();
}

void TQVCalculatorDialog::clearAll() {
    display->clear();
    m_calculator.clear();
}

void TQVCalculatorDialog::pressOperator(CurrencyCalculator::Operation operation) {
    try {
        // When the calculator throws, the display keeps its text so the user can correct it.
        m_calculator.pressOperator(operation, display->text());
        display->clear();
    } catch (const CalculatorError& e) {
        showError(e.message());
    }
}

void TQVCalculatorDialog::pressEquals() {
    try {
        // After a repeated "=" the display stays as it is; only m_result takes the new value. The
        // first "=" after an entry shows the formatted result.
        const bool again = m_calculator.showsResult();
        m_result = m_calculator.pressEquals(display->text());
        if (!again)
            display->setText(CurrencyCalculator::formatNumber(m_result));
        // After every successful "=" the field shows the short name of the output currency, in
        // capitals. currencyText then returns this as the component's Currency.
        waehrung->setText(
            (m_output >= 0 ? m_currencies.at(m_output).shortName : NoOutputCode).toUpper());
    } catch (const CalculatorError& e) {
        showError(e.message());
    }
}

QString TQVCalculatorDialog::currencyText() const {
    return waehrung->text();
}

void TQVCalculatorDialog::showError(const QString& message) {
    DialogService::instance().error(message, this);
}

bool TQVCalculatorDialog::handleCalculatorKey(const QKeyEvent& key) {
    using Op = CurrencyCalculator::Operation;
    const QString text = key.text();
    // Ctrl and Alt combinations are left to the widgets, for example Ctrl+C in the display.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Only ASCII digits 0 to 9 are accepted. Other Unicode digits fall through to the checks
    // below.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
        appendToDisplay(text);
        return true;
    }
    // The comma key and the keypad's decimal point both enter the decimal comma. A "." from the
    // main keyboard is not handled here and reaches the focused widget.
    if (text == QLatin1String(",") ||
        (text == QLatin1String(".") && (key.modifiers() & Qt::KeypadModifier))) {
        appendToDisplay(QStringLiteral(","));
        return true;
    }
    static const QList<std::pair<QString, Op>> operators = {{QStringLiteral("+"), Op::Plus},
                                                            {QStringLiteral("-"), Op::Minus},
                                                            {QStringLiteral("*"), Op::Times},
                                                            {QStringLiteral("/"), Op::Divide}};
    for (const auto& [sign, operation] : operators) {
        if (text == sign) {
            pressOperator(operation);
            return true;
        }
    }
    // Return, Enter and "=" give the result, Escape clears all, and Delete clears the entry. Any
    // other key returns false so the widget handles it.
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal:
        pressEquals();
        return true;
    case Qt::Key_Escape:
        clearAll();
        return true;
    case Qt::Key_Delete:
        clearEntry();
        return true;
    default:
        return false;
    }
}

bool TQVCalculatorDialog::currencyListHasFocus() const {
    const QWidget* focus = focusWidget();
    // The focus is usually on the combo box's own line edit, a child of the box, hence the
    // isAncestorOf checks.
    return focus && (focus == CBgeldein || focus == CBgeldaus || CBgeldein->isAncestorOf(focus) ||
                     CBgeldaus->isAncestorOf(focus));
}

bool TQVCalculatorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // While a list has the focus no calculator key is taken, so names can be typed. A Return
        // the list's line edit passes up reaches the dialog and is swallowed here, so QDialog does
        // not press the default OK.
        if (currencyListHasFocus()) {
            // Return confirms the typed currency, not the dialog.
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
                return true;
        } else if (handleCalculatorKey(key)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQVCalculatorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the dialog is shown, frameGeometry includes the window frame, so the whole window is
    // centred on the free area of its screen.
    if (const QScreen* shown = screen()) {
        QRect area = frameGeometry();
        area.moveCenter(shown->availableGeometry().center());
        move(area.topLeft());
    }
    // The focus starts on OK, outside the currency lists, so typed keys work the calculator at
    // once.
    BOK->setFocus();
}

} // namespace qv
