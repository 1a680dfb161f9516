#!/usr/bin/env bash
# shellcheck disable=SC2317  # helpers that run through within
# Accessibility on a real AT-SPI bus: a private session bus and accessibility
# bus, Xvfb, and the built programs with accessibility on; the tree is read
# with pyatspi (65-accessibility.py).
#   a) tolvane: the list has one item per task, named after its title, in
#      due order, and its header buttons say the order; a click on row 2
#      gives it, and it alone, the selected state, which the list's table
#      also reports, and a row can be selected through that table;
#   b) Tasks > Edit... and Options > Colors And Alerts: every field of both
#      editors has its name;
#   d) a keyboard session, heard as focus events: closing each editor and a
#      message box, Tab into the list, Delete and Down; every object that
#      takes the focus has a name and a role, the focus comes back to the
#      row, and after a Delete the row that took its place is current;
#   c) dawnpost: the popup is an alert and its page text is plain.
# Every step is bounded by a timeout.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build
reader=(timeout 90 /usr/bin/python3 "$root/scripts/ci.d/65-accessibility.py")

suite=accessibility
make_scratch
# Runs one reader command; its PASS and FAIL lines count as checks here.
# The output stays in $read_out.
read_tree() {
    read_out=$("${reader[@]}" "$@" 2>&1)
    local rc=$? line
    while IFS= read -r line; do
        case $line in
        "PASS "*) pass "${line#PASS }" ;;
        "FAIL "*) fail "${line#FAIL }" ;;
        "    "*) echo "$line" ;;
        esac
    done <<<"$read_out"
    if [ "$rc" -ne 0 ] && ! grep -q '^FAIL ' <<<"$read_out"; then
        fail "the reader ran ($*)" "exit status $rc"$'\n'"$read_out"
    fi
}

need_programs "$build" tolvane dawnpost
launcher=/usr/libexec/at-spi-bus-launcher
for tool in "$launcher" /usr/bin/dbus-launch /usr/bin/python3 /usr/bin/Xvfb /usr/bin/xdotool; do
    [ -x "$tool" ] || { fail "installed: $tool"; finish; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { fail "pyatspi imports"; finish; }

# --- a private home, X server and buses ------------------------------------
private_home
export LANG=C.UTF-8
unset AT_SPI_BUS_ADDRESS
mkdir -p "$tmp/work"

if ! start_xvfb 1200 900; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi

if ! eval "$(timeout 20 dbus-launch --sh-syntax)" || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    fail "a session bus starts"
    finish
fi
# dbus-launch's daemon is no child of ours; cleanup ends it all the same.
[ -n "${DBUS_SESSION_BUS_PID:-}" ] && pids+=("$DBUS_SESSION_BUS_PID")
"$launcher" --launch-immediately >"$tmp/bus-launcher.log" 2>&1 &
pids+=($!)
a11y_bus() { timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
if ! within 20 a11y_bus; then
    fail "the accessibility bus starts" "$(log_tail "$tmp/bus-launcher.log")"
    finish
fi
if timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null; then
    pass "accessibility bus on a private session bus, enabled"
else
    fail "accessibility is enabled on the bus"
    finish
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1

# tasks.txt as the programs write it: CR LF lines. Due in 1, 10 and -2 days;
# one rule: 3 days or less, red, with the popup.
{
    tasks_head
    task_entry 1 "Renew the lease" Accessibility 9 0 "About Renew the lease"
    task_entry 10 "Book the venue" Accessibility 9 0 "About Book the venue"
    task_entry -2 "Pay the invoice" Accessibility 9 0 "About Pay the invoice"
    alerts_head
    rule_entry 3 255 on
    tasks_end
} >"$tmp/work/tasks.txt"

start() { # program, log
    (cd "$tmp/work" && exec "$build/bin/$1") >"$2" 2>&1 &
    pid=$!
    pids+=("$pid")
}
keys() { # window, keys...
    local window=$1
    shift
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}

# --- a) the task list -------------------------------------------------------
start tolvane "$tmp/tolvane.log"
main=$(find_window '^Tolvane$' 20)
if [ -z "$main" ]; then
    fail "a) tolvane shows its window" "$(log_tail "$tmp/tolvane.log")"
    finish
fi
read_tree main "Pay the invoice" "Renew the lease" "Book the venue"
if at=$(sed -n 's/^AT \([0-9]*\) \([0-9]*\)$/\1 \2/p' <<<"$read_out") && [ -n "$at" ]; then
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y" click 1
    read_tree selected 2
    read_tree choose 3
    read_tree choose 2
else
    fail "a) row 2 can be clicked where the tree places it"
fi

# --- d) the focus events of the session from here on ------------------------
session_log=$tmp/focus.log
: >"$session_log"
"${reader[@]}" listen "$session_log" >"$tmp/listen.out" 2>&1 &
listener=$!
pids+=("$listener")
within 15 grep -q '^READY' "$tmp/listen.out" || fail "d) the focus listener starts" "$(log_tail "$tmp/listen.out")"
# What a window manager does once a dialog is gone: the main window is
# active again.
back_to_main() {
    sleep 0.5
    xdotool windowfocus "$main" 2>/dev/null
}
# Waits until the listener has heard a focus event matching PATTERN (grep)
# since the log had LINES lines.
heard_since() { # lines, pattern
    within 10 sh -c 'tail -n +"$(($1 + 1))" "$2" | grep -q "$3"' - "$1" "$session_log" "$2"
}
# A user hears a menu or a box open before choosing from it, and so does the
# listener: keys sent before the menu is up go to the window instead, and a
# box answered within milliseconds is gone before any reader reads it.
open_menu() { # keys, first item
    local before
    before=$(wc -l <"$session_log")
    keys "$main" "$1"
    heard_since "$before" $'^FOCUS\t'"$2"$'\tmenu item' \
        || fail "d) the menu of $1 is heard, with $2" "$(tail -n 5 "$session_log")"
}
# A step ends once the listener has caught up: nothing new heard for half a
# second.
mark() { # step
    local lines=-1 start=$SECONDS
    sleep 1
    while [ "$lines" != "$(wc -l <"$session_log")" ] && ((SECONDS - start < 10)); do
        lines=$(wc -l <"$session_log")
        sleep 0.5
    done
    printf 'MARK\t%s\n' "$1" >>"$session_log"
}

# --- b) the editors ----------------------------------------------------------
# Edit and Exit share the access key E: the first press stops on Edit.
open_menu alt+t 'New Task\.\.\.'
xdotool key e
sleep 0.2
xdotool key Return
if editor=$(find_window '^New / Edit task$' 10) && [ -n "$editor" ]; then
    read_tree editor
    keys "$editor" Escape
    within 5 sh -c '! xdotool search --onlyvisible --name "^New / Edit task$" >/dev/null 2>&1' \
        || fail "b) Esc closes the task editor"
    back_to_main
    mark editor-closed
else
    fail "b) Tasks > Edit... opens the task editor" "$(log_tail "$tmp/tolvane.log")"
fi
open_menu alt+o 'Colors And Alerts'
xdotool key c
rules=$(find_window '^Colors & Alerts$' 5)
if [ -z "$rules" ]; then
    # Without a window manager the menu was seen to close again before its
    # key arrived (about one run in forty): what was heard, then once more.
    echo "    the rule editor did not open; heard last:"
    tail -n 6 "$session_log" | sed 's/^/      /'
    keys "$main" Escape
    open_menu alt+o 'Colors And Alerts'
    xdotool key c
    rules=$(find_window '^Colors & Alerts$' 10)
fi
if [ -n "$rules" ]; then
    read_tree rules
    keys "$rules" Escape
    back_to_main
    mark rules-closed
else
    fail "b) Options > Colors And Alerts opens the rule editor" "$(log_tail "$tmp/tolvane.log")"
fi

open_menu alt+h 'About'
box_at=$(wc -l <"$session_log")
xdotool key a
if about=$(find_window '^About\.\.\.$' 10) && [ -n "$about" ]; then
    heard_since "$box_at" $'^FOCUS\tOK\tpush button' \
        || fail "d) the message box's button is heard" "$(tail -n 5 "$session_log")"
    keys "$about" Return
    back_to_main
    mark about-closed
else
    fail "d) Help > About opens its message box" "$(log_tail "$tmp/tolvane.log")"
fi
# Out of the list and back: row 2 is still selected.
keys "$main" shift+Tab
sleep 0.5
keys "$main" Tab
mark tab
# Row 1 deleted: the row after it takes its place, current, not selected.
keys "$main" Home
sleep 0.5
keys "$main" Delete
mark delete
read_tree current "Renew the lease"
keys "$main" Down
mark down
touch "$session_log.stop"
wait "$listener" 2>/dev/null
read_tree session "$session_log" "editor-closed=Renew the lease" "rules-closed=Renew the lease" \
    "about-closed=Renew the lease" "tab=Renew the lease" "delete=Renew the lease" "down=Book the venue"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# --- c) the popup -------------------------------------------------------------
start dawnpost "$tmp/dawnpost.log"
if [ -n "$(find_window '^Tolvane Alert!$' 20)" ]; then
    read_tree popup "Renew the lease"
else
    fail "c) dawnpost shows its popup" "$(log_tail "$tmp/dawnpost.log")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

finish
