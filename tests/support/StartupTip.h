#pragma once

namespace qv::test {

// Writes "Show=0" in section "TipOfTheDay" of the current settings store, so
// that a main window shown afterwards opens no tip of the day: tests that are
// not about the tip would otherwise wait on its modal dialog.
void switchOffStartupTip();

} // namespace qv::test
