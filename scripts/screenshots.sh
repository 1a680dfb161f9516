#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb: the main window with a few
# coloured tasks (docs/tolvane.png) and the logon popup (docs/dawnpost.png).
# Usage: scripts/screenshots.sh [build-dir]   (default: build/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
. "$here/scripts/lib.sh"
out="$here/docs"
screen_w=960
screen_h=720

tools=(Xvfb:xvfb xauth:xauth xdotool:xdotool xwininfo:x11-utils import:imagemagick)
missing=()
for t in "${tools[@]}"; do command -v "${t%%:*}" >/dev/null || missing+=("${t#*:}"); done
if [ ! -f "$build/CMakeCache.txt" ]; then
    # Installs what is missing along with the build tools, then builds.
    TOLVANE_EXTRA_PACKAGES="${missing[*]}" "$here/scripts/setup.sh" "$build"
else
    apt_install "${missing[@]}"
    cmake --build "$build" --target tolvane dawnpost
fi

make_scratch
private_home
mkdir -p "$out"
start_xvfb "$screen_w" "$screen_h" || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
convert -size 8x8 xc:'#4d6a86' "$tmp/desktop.png"

# A few tasks around today and rules that colour them: green within two
# weeks, orange within a week and red from two days on, the last two also in
# the logon popup. Colours are 0x00BBGGRR.
{
    tasks_head
    task_entry -1 "Quarterly report" "Sales team" 17 0 "Figures from March are still missing.|~Ask Dana for the export."
    task_entry 0 "Dentist appointment" "Kids" 15 30 "Bring the insurance cards."
    task_entry 2 "Submit tax return" "Household" 12 0 "Receipts are in the blue folder."
    task_entry 5 "Conference talk slides" "Dev team" 9 0 "Twenty minutes, demo at the end."
    task_entry 10 "Car inspection" "Family" 8 15 "Garage on Mill Street."
    task_entry 30 "Renew passport" "Myself" 10 0 "Photos first."
    alerts_head
    rule_entry 14 32768 off
    rule_entry 7 33504 on
    rule_entry 2 255 on
    tasks_end
} >"$HOME/tasks.txt"

# import the whole screen, then keep the window and a margin around it.
shoot() { # window id, file, margin
    # shellcheck disable=SC2034  # set by the eval, not all of them read
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    # A plain desktop colour behind the window. The root keeps it only until
    # the next exposure, so paint it just before each shot; display sets it,
    # yet exits 1.
    timeout 10 display -window root "$tmp/desktop.png" || true
    sleep 1
    import -window root "$tmp/root.png"
    local x=$((X - $3)) y=$((Y - $3)) w=$((WIDTH + 2 * $3)) h=$((HEIGHT + 2 * $3))
    ((x < 0)) && x=0
    ((y < 0)) && y=0
    convert "$tmp/root.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$2"
    echo "wrote $2"
}

cd "$HOME"
"$build/bin/tolvane" >"$tmp/tolvane.log" 2>&1 &
pids+=($!)
main=$(find_window '^Tolvane$' 20)
xdotool windowmove "$main" 24 24 windowsize "$main" 720 420
sleep 0.5
# Select the first row, so its description shows in the pane below.
xdotool mousemove --window "$main" 120 48 click 1
shoot "$main" "$out/tolvane.png" 24
kill "${pids[-1]}"

"$build/bin/dawnpost" >"$tmp/dawnpost.log" 2>&1 &
pids+=($!)
popup=$(find_window '^Tolvane Alert!$' 20)
shoot "$popup" "$out/dawnpost.png" "$screen_w"
