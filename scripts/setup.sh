#!/usr/bin/env bash
# Installs what is missing from Debian's packages, then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
# TOLVANE_PRESET names the configure preset (CMakePresets.json), default "default".
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
          fonts-dejavu-core librsvg2-bin)
# The dialogs' narrow design face; the layout tests measure captions in it.
packages+=(fonts-liberation)
# lupdate and lrelease for the translations, and the CMake package
# (Qt6LinguistTools) that runs them from the build.
packages+=(qt6-l10n-tools qt6-tools-dev)
# Qt's own texts in the windows' languages, which the translation tests read.
packages+=(qt6-translations-l10n)
# libical's C API, which the CalDAV engine reads items with.
packages+=(libical-dev)
# The desktop's secret service, where the sync account's password is kept.
packages+=(qtkeychain-qt6-dev)
# Later stages of the test command add theirs through this variable.
packages+=(${TOLVANE_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
. "$here/scripts/lib.sh"
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt_install "${missing[@]}"
fi

build_preset "${TOLVANE_PRESET:-default}" "$build" "$@"
