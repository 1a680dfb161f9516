#!/usr/bin/env bash
# clang-tidy (checks chosen in .clang-tidy) and cppcheck over src/; any finding fails.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
# The sanitizer stage's tree and preset, so nothing is rebuilt when it ran
# first; it gives the compile commands and moc's generated headers.
build="$root/build-asan"
build_preset asan "$build"

echo "-- clang-tidy"
# Our sources as the build compiles them; moc output and tests are not analysed.
# g++ needs no -std flag for C++17, clang's front end does.
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | grep "^$root/src/.*\.cpp$" | sort -u \
    | xargs -r -d "\n" -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --extra-arg=-std=c++17 --header-filter="^$root/src/" > "$build/clang-tidy.log" 2>&1 \
    || { grep -v '^[0-9]* warnings\? generated\.$' "$build/clang-tidy.log" >&2; echo "clang-tidy found the above" >&2; exit 1; }
echo "clean"

echo "-- cppcheck"
includes=()
for dir in "$root"/src/*/; do includes+=(-I "$dir"); done
# --library=qt teaches it Qt's macros (Q_OBJECT, signals, emit, foreach);
# Qt's own headers are not given to it, so it checks our code only.
# Suppressed, Qt noise:
#  CastIntegerToAddressAtReturn: a QPointer<T> returned as T*; without Qt's
#    headers cppcheck does not see QPointer's conversion and takes it for an integer.
cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability \
    --std=c++17 --language=c++ --library=qt --inline-suppr -j "$(nproc)" \
    --suppress=CastIntegerToAddressAtReturn \
    --cppcheck-build-dir="$(mkdir -p "$build/cppcheck" && echo "$build/cppcheck")" \
    "${includes[@]}" "$root/src"
echo "clean"
