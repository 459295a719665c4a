#pragma once

#include <source_location>

namespace qv::test {

// For the end of a GUI test: fails the test when a top-level window is still
// visible (tool tips aside), naming each one, and closes them so that the
// next test starts clean. True when none was left.
bool expectNoTopLevelWindowsLeft(std::source_location where = std::source_location::current());

} // namespace qv::test
