#!/usr/bin/env bash
# A short run of the crash trials for the test suite; the full run of at
# least 100 kills each is tests/backup/crash_trials.sh PROGRAM 100.
exec bash "$(dirname "$0")/crash_trials.sh" "$1" 12
