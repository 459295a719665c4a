/*
 * Runs the currency calculator component. It reads the currency table from the component's folder
 * and opens the modal dialog on the component's own calculator, whose state carries over between
 * openings. It copies the currency field and the last result back only after OK.
 */
#include "components/widgets/TQVCalculator.h"

#include "components/CurrencyTable.h"
#include "components/widgets/DialogService.h"
#include "components/widgets/GradientCaption.h"
#include "components/widgets/TQVCalculatorDialog.h"

#include <QCoreApplication>
#include <QWidget>

namespace qv {

TQVCalculator::TQVCalculator(QObject* parent)
    : TQVComponent(identity::TQVCalculator, parent),
      m_path(QCoreApplication::applicationDirPath()) {
    setLanguageCodeLetter(German);
}

bool TQVCalculator::Execute() {
    // The dialog is placed over the top-level window of the parent when the parent is a widget;
    // otherwise it has no owner.
    QWidget* owner = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(parent()))
        owner = widget->window();
    QString error;
    const std::optional<CurrencyTable> currencies = CurrencyTable::read(m_path, &error);
    if (!currencies) {
        DialogService::instance().error(error, owner);
        return false;
    }
    // m_calculator is passed by reference, so its state lasts beyond this dialog. `currencies` is
    // a local value, so the dialog keeps its own copy.
    TQVCalculatorDialog dialog(m_calculator, *currencies, m_currency, owner);
    dialog.Caption->setColorsFrom(*this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_currency = dialog.currencyText();
    m_outcome = dialog.result();
    return true;
}

} // namespace qv
