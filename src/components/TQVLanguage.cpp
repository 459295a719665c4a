/*
 * Constructs a language component whose letter starts as "E".
 */
#include "components/TQVLanguage.h"

namespace qv {

TQVLanguage::TQVLanguage(QObject* parent) : QObject(parent) {
}

} // namespace qv
