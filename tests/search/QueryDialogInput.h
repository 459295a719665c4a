#pragma once

// Input into the query dialog, for the tests that drive it.
#include "support/TestSupport.h"

#include <QPlainTextEdit>

namespace qv::test {

// The dialog's query text, once the driver has it open, becomes `text`.
inline void setQueryText(ModalDriver& driver, const QString& text) {
    driver.then(
        [text](QWidget* dialog) { child<QPlainTextEdit>(dialog, "QText")->setPlainText(text); });
}

} // namespace qv::test
