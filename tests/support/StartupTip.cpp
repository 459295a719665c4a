/*
 * Opens the current settings store, writes the tip flag off and closes the store again.
 */
#include "StartupTip.h"

#include "components/SettingsStore.h"

namespace qv::test {

void switchOffStartupTip() {
    SettingsStore store;
    store.open();
    store.writeBool(QStringLiteral("TipOfTheDay"), QStringLiteral("Show"), false);
    store.close();
}

} // namespace qv::test
