#pragma once

#include <optional>

namespace qv {

// The commands of the executable that need no display: init, demo, sql, ...
// Returns the exit code when argv names such a command, nullopt otherwise (the
// program then starts its window).
std::optional<int> runHeadlessCommand(int argc, char* argv[]);

} // namespace qv
