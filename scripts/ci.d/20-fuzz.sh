#!/usr/bin/env bash
# Builds the libFuzzer target of the task-file reader with clang++ and runs it
# for about a minute from the seed corpus; a crash, a hang, a memory blow-up or
# a save/load/save mismatch fails the stage and leaves the input in
# build-fuzz/fuzz-run/findings.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build="$root/build-fuzz"
seconds=${TOLVANE_FUZZ_SECONDS:-60}

build_preset fuzz "$build" -- fuzz_taskfile

# A fresh working corpus each run, grown from the seeds kept in the tree.
work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
status=0
"$build/bin/fuzz_taskfile" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=65536 -dict="$root/fuzz/taskfile.dict" -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$root/tests/fuzz/corpus" \
    > "$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
    tail -n 60 "$work/fuzz.log"
    echo "fuzz_taskfile found a fault; the input is in $work/findings (make it a fixture in tests/data/):" >&2
    ls -l "$work/findings" >&2
    exit 1
fi
grep -E "^(Done|stat::)" "$work/fuzz.log"
