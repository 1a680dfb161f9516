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

# The fuzzer keeps one CPU busy for a fixed minute, and the clang build
# needs nothing but its own tree, so these stages start now, beside the
# stages before them, each in a tree of its own. Their output and status
# come in their turn. Each its own process group, so that a run that stops
# early ends them too.
beside=(15-clang.sh 20-fuzz.sh)
logs="$TOLVANE_BUILD_DIR/stage-logs"
mkdir -p "$logs"
declare -A started=()
# shellcheck disable=SC2317  # runs through the trap
end_started() { local pid; for pid in "${started[@]}"; do kill -- "-$pid" 2>/dev/null || true; done; }
trap end_started EXIT
for name in "${beside[@]}"; do
    [ -x "$here/scripts/ci.d/$name" ] || continue
    # shellcheck disable=SC2016  # expanded by the inner shell
    setsid bash -c 'began=$SECONDS; "$1" "$2"; status=$?; echo $((SECONDS - began)) >"$3"; exit $status' \
        - "$here/scripts/ci.d/$name" "$here" "$logs/$name.seconds" >"$logs/$name.log" 2>&1 &
    started[$name]=$!
done

# Further stages (sanitizers, fuzzing, static checks, end-to-end), in order.
for stage in "$here"/scripts/ci.d/*.sh; do
    [ -e "$stage" ] || continue
    name=$(basename "$stage")
    echo "== $name"
    if [ -n "${started[$name]:-}" ]; then
        status=0
        wait "${started[$name]}" || status=$?
        unset "started[$name]"
        cat "$logs/$name.log"
        echo "== $name ($(cat "$logs/$name.seconds" 2>/dev/null || echo ?) s, beside the stages before it)"
        lap=$SECONDS
        [ "$status" -eq 0 ] || exit "$status"
    else
        "$stage" "$here"
        took "$name"
    fi
done
echo "== all stages passed ($((SECONDS - start)) s)"
