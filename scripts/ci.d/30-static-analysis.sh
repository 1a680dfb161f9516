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
# Debian's clang-tidy ships the parallel driver under either name.
tidy_driver=$(command -v run-clang-tidy || command -v run-clang-tidy-14) \
    || { echo "run-clang-tidy not found (package clang-tidy)" >&2; exit 1; }
# Our sources as the build compiles them; moc output and tests are not analysed.
# The driver matches its regex against the database's absolute paths.
src_re="^$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$root")/src/.*\.cpp\$"
# g++ needs no -std flag for C++17, clang's front end does. Every check is
# an error (.clang-tidy), so a finding fails that file and the driver.
"$tidy_driver" -p "$build" -j "$(nproc)" -quiet -extra-arg=-std=c++17 \
    -header-filter="^$root/src/" "$src_re" > "$build/clang-tidy.log" 2>&1 \
    || { # The driver forces colours and echoes each command line; neither is wanted here.
         sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" \
             | grep -v -e '^[0-9]* warnings\? generated\.$' -e '^clang-tidy[-0-9.]* .* -p=' >&2
         echo "clang-tidy found the above" >&2; exit 1; }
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
