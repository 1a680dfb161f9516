#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; fails when one fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TOLVANE_EXTRA_PACKAGES="${TOLVANE_EXTRA_PACKAGES:-} $(cat "$here"/scripts/ci.d/*.packages 2>/dev/null | tr '\n' ' ')"
# Warnings are errors here, in build-ci/, so that they stay warnings in the
# build/ of setup.sh and run-tolvane.sh. The later stages use this tree too.
export TOLVANE_BUILD_DIR="$here/build-ci"
start=$SECONDS
lap=$SECONDS
took() { echo "== $1 ($((SECONDS - lap)) s)"; lap=$SECONDS; }

TOLVANE_PRESET=ci "$here/scripts/setup.sh" "$TOLVANE_BUILD_DIR"
took "setup and build (preset ci)"
# The suites are independent; the per-test timeout is set in tests/CMakeLists.txt.
(cd "$here" && ctest --preset ci --parallel "$(nproc)")
took "tests (preset ci)"
# Further stages (sanitizers, fuzzing, static checks, end-to-end), in order.
for stage in "$here"/scripts/ci.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "== $(basename "$stage")"
    "$stage" "$here"
    took "$(basename "$stage")"
done
echo "== all stages passed ($((SECONDS - start)) s)"
