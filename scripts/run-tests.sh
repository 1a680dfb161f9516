#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; fails when one fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TOLVANE_EXTRA_PACKAGES="${TOLVANE_EXTRA_PACKAGES:-} $(cat "$here"/scripts/ci.d/*.packages 2>/dev/null | tr '\n' ' ')"
# Warnings are errors here, not in the builds of setup.sh and run-tolvane.sh.
TOLVANE_PRESET=ci "$here/scripts/setup.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure --timeout 300
# Further stages (sanitizers, fuzzing, static checks, end-to-end), in order.
for stage in "$here"/scripts/ci.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "== $(basename "$stage")"
    "$stage" "$here"
done
