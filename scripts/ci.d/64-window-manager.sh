#!/usr/bin/env bash
# The built tolvane under a real window manager (openbox on Xvfb), where
# windows have frames: the main window opens with its frame centred on the
# screen, at any scale, and each editor with its frame centred on the main
# window's frame, not with its inside centred, which would put it a title
# bar's height above centre.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build

suite="window manager"
make_scratch
need_programs "$build" tolvane
for tool in /usr/bin/Xvfb /usr/bin/openbox /usr/bin/xdotool /usr/bin/xprop /usr/bin/xwininfo; do
    [ -x "$tool" ] || { fail "installed: $tool"; finish; }
done

private_home
if ! start_xvfb 1280 1024; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 10 managed || { fail "openbox manages the screen" "$(log_tail "$tmp/openbox.log")"; finish; }

{ tasks_head; task_entry 1 "First task" "me" 9 0 ""; alerts_head; rule_entry 3 255 on; tasks_end; } \
    >"$HOME/tasks.txt"

# The centre of a window's frame: its inside and _NET_FRAME_EXTENTS.
frame_centre() {
    local info x y w h left right top bottom
    info=$(xwininfo -id "$1") || return 1
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$bottom" ] || return 1
    echo $(((2 * (x - left) + w + left + right) / 2)) $(((2 * (y - top) + h + top + bottom) / 2)) "$top"
}

# The main window at a scale (QT_SCALE_FACTOR): its frame's centre is the
# screen's, to the pixel the scale can hold. Leaves $main and $pid.
open_main() { # scale
    (cd "$HOME" && QT_SCALE_FACTOR=$1 exec "$build/bin/tolvane") >"$tmp/tolvane.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    main=$(find_window '^Tolvane$' 20)
    [ -n "$main" ] || { fail "tolvane opens at scale $1" "$(log_tail "$tmp/tolvane.log")"; return 1; }
    within 10 frame_centre "$main" >/dev/null || { fail "the main window is framed at scale $1"; return 1; }
    # Placed again once its frame is known; then it stays.
    sleep 1
    local cx cy top
    read -r cx cy top < <(frame_centre "$main")
    if [ -n "$cy" ] && [ $((cx - 640)) -ge -2 ] && [ $((cx - 640)) -le 2 ] \
        && [ $((cy - 512)) -ge -2 ] && [ $((cy - 512)) -le 2 ]; then
        pass "at scale $1 the main window's frame is centred on the screen"
    else
        fail "at scale $1 the main window's frame is centred on the screen" \
            "frame centre $cx,$cy, screen centre 640,512 (title bar ${top:-?} px)"
    fi
}
# Each editor from the keyboard; Esc closes it again. The task editor
# keeps its window once hidden, and opens in the same place again.
editors_centred() { # scale
    local editor title keys key dialog mx my dx dy top rest name
    for editor in "New / Edit task:ctrl+n:" "Colors & Alerts:alt+o Return:" "New / Edit task:ctrl+n: again"; do
        title=${editor%%:*}
        rest=${editor#*:}
        read -ra keys <<<"${rest%%:*}"
        name=$title${rest#*:}
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        for key in "${keys[@]}"; do xdotool key "$key"; sleep 0.3; done
        dialog=$(find_window "^$title\$" 10)
        if [ -z "$dialog" ]; then
            fail "$name opens at scale $1" "$(log_tail "$tmp/tolvane.log")"
            continue
        fi
        # Placed again once its frame is known; then it stays.
        sleep 1
        read -r mx my _ < <(frame_centre "$main")
        read -r dx dy top < <(frame_centre "$dialog")
        if [ -n "$dy" ] && [ "${top:-0}" -gt 0 ] && [ $((dx - mx)) -ge -2 ] && [ $((dx - mx)) -le 2 ] \
            && [ $((dy - my)) -ge -2 ] && [ $((dy - my)) -le 2 ]; then
            pass "$name at scale $1: its frame is centred on the main window's frame"
        else
            fail "$name at scale $1: its frame is centred on the main window's frame" \
                "main frame centre $mx,$my; editor frame centre $dx,$dy (title bar ${top:-?} px)"
        fi
        xdotool windowactivate --sync "$dialog" key Escape >/dev/null 2>&1
        within 10 sh -c "! xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1" \
            || fail "$name closes on Esc at scale $1"
    done
}

for scale in 1 1.5 2; do
    open_main "$scale" || continue
    [ "$scale" = 2 ] || editors_centred "$scale"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    within 10 sh -c "! xdotool search --onlyvisible --name '^Tolvane\$' >/dev/null 2>&1"
done
finish
