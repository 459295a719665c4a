#include "components/widgets/DBDateEdit.h"

#include "components/widgets/DateMask.h"
#include "components/widgets/FieldDataLink.h"
#include "store/EngineError.h"
#include "store/FieldDef.h"
#include "store/FieldValue.h"

namespace qv {

namespace {
QString invalidDate(const QString& text) {
    return QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(text.trimmed());
}
} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent) {
    datemask::apply(this);
}

QString DBDateEdit::inputText() const {
    const QString masked = datemask::maskedText(this);
    const auto date = fieldvalue::parseGermanDate(masked);
    if (!date)
        return masked;
    // Blank, or a real date written in full.
    return date->isValid() ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void DBDateEdit::showValue() {
    const QString stored = link()->editText();
    const auto date = fieldvalue::parseGermanDate(stored);
    // A text field may hold something else than a date from older days: it
    // is shown as it stands, without the mask.
    if (!date) {
        setInputMask(QString());
        setMaxLength(32767);
        setText(stored);
        return;
    }
    if (inputMask().isEmpty())
        datemask::apply(this);
    const QString shown =
        date->isValid() ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (text() != shown)
        setText(shown);
}

void DBDateEdit::checkInput(const QString& text) const {
    if (!fieldvalue::parseGermanDate(text))
        throw EngineError(invalidDate(text));
    DBEdit::checkInput(text);
}

} // namespace qv
