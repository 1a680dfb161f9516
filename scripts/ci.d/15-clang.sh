#!/usr/bin/env bash
# Builds the whole tree, tests and benches with it, with clang++ and
# warnings as errors, so that the code stays clean for both compilers.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build_preset clang "$root/build-clang"
