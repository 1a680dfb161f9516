#!/usr/bin/env bash
# Builds everything again with AddressSanitizer and UndefinedBehaviorSanitizer
# in a tree of its own and runs the whole test suite there; any report fails.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build="$root/build-asan"

# The static-analysis stage reuses this tree and its compile commands.
build_preset asan "$build"

# Reports abort the test, so ctest sees a failure; leaks count as reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
# One test at a time, as the main run does: some tests share their working directory.
ctest --test-dir "$build" --output-on-failure --timeout 600
