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
# The preset sets ASAN_OPTIONS and UBSAN_OPTIONS to make them so.
cd "$root"
ctest --preset asan --parallel "$(nproc)"
