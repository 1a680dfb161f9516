#!/usr/bin/env bash
# Installs what is missing, builds, and starts tolvane in the current directory.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
if [ -x "$here/build/bin/tolvane" ]; then
    exec "$here/build/bin/tolvane"
fi
echo "Built; there is no tolvane program to start yet."
