#!/usr/bin/env bash
# Fails when a C++ source of src, app, tests or bench differs from what
# clang-format makes of it with the repository's .clang-format (part of the
# README's test command). `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
find src app tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -not -path '*/corpus/*' -print0 |
    sort -z | xargs -0 -r clang-format --dry-run -Werror
