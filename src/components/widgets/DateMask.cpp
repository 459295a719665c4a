/*
 * Puts the date mask on line edits and reads their text back with the mask's '_' blanks turned
 * into spaces.
 */
#include "components/widgets/DateMask.h"

#include <QLineEdit>

namespace qv::datemask {

void apply(QLineEdit* edit) {
    edit->setInputMask(InputMask);
}

QString maskedText(const QLineEdit* edit) {
    if (edit->inputMask().isEmpty())
        return edit->text();
    QString text = edit->displayText();
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text;
}

} // namespace qv::datemask
