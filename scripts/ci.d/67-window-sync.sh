#!/usr/bin/env bash
# shellcheck disable=SC2317  # helpers that run through within
# The window's sync end to end, as a user meets it: the built tolvane on
# Xvfb under openbox, driven with the keyboard alone (xdotool) and read
# through AT-SPI (67-window-sync.py), against Radicale on 127.0.0.1, with
# python3-caldav (tests/caldav/phone.py) as the phone on the other side.
#   a) Options > Sync With Server...: the address, user and password typed,
#      Connect, Ok: sync.conf is written (no password in it) and the
#      calendar "Tolvane" made; the round that follows sends the list;
#   b) a task added in the window (Ctrl+N, Ok) reaches the server within a
#      few seconds;
#   c) a task added on the phone shows in the open window within one round
#      (Sync Now, F5);
#   d) the window again: with no secret service its password is asked
#      once, and the phone's edit shows after the round at start.
# The session bus offers no services of its own, so there is no secret
# service: the password is kept for the session only. Every wait is bounded.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build
reader=(timeout 60 /usr/bin/python3 "$root/scripts/ci.d/67-window-sync.py")

suite="window sync"
make_scratch
need_programs "$build" tolvane
[ -e "$build/bin/tolvane_syncwindow.so" ] || [ -n "$(find "$build" -name 'tolvane_syncwindow.so' -print -quit)" ] \
    || { fail "the window's sync module is built"; finish; }
launcher=/usr/libexec/at-spi-bus-launcher
for tool in "$launcher" /usr/bin/dbus-daemon /usr/bin/dbus-send /usr/bin/python3 /usr/bin/Xvfb /usr/bin/openbox \
    /usr/bin/xdotool /usr/bin/xprop /usr/bin/radicale /usr/bin/curl; do
    [ -x "$tool" ] || { fail "installed: $tool" "see scripts/ci.d/67-window-sync.packages"; finish; }
done
/usr/bin/python3 -c 'import pyatspi, caldav' 2>/dev/null || { fail "pyatspi and python3-caldav import"; finish; }

# Runs one reader command; its PASS or FAIL line counts as a check here.
read_window() {
    local out rc
    out=$("${reader[@]}" "$@" 2>&1)
    rc=$?
    case $out in
    "PASS "*) pass "${out#PASS }" ;;
    "FAIL "*) fail "$(head -n1 <<<"${out#FAIL }")" "$(tail -n +2 <<<"$out")" ;;
    *) fail "the reader ran ($*)" "exit status $rc"$'\n'"$out" ;;
    esac
    return "$rc"
}

# --- a private home, X server, window manager and buses ---------------------
private_home
unset AT_SPI_BUS_ADDRESS
mkdir -p "$tmp/work"
if ! start_xvfb 1200 900; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 10 managed || { fail "openbox manages the screen" "$(log_tail "$tmp/openbox.log")"; finish; }

# A session bus with no service files: nothing is started on demand, so no
# keyring daemon answers for the secret service.
cat >"$tmp/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$tmp/session.bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$tmp/session.conf" --nofork >"$tmp/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/session.bus"
bus_up() { timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames >/dev/null 2>&1; }
within 10 bus_up || { fail "a session bus starts" "$(log_tail "$tmp/dbus.log")"; finish; }
"$launcher" --launch-immediately >"$tmp/bus-launcher.log" 2>&1 &
pids+=($!)
a11y_bus() { timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
if ! within 20 a11y_bus || ! timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null; then
    fail "the accessibility bus starts" "$(log_tail "$tmp/bus-launcher.log")"
    finish
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1

# --- Radicale ---------------------------------------------------------------
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server="http://127.0.0.1:$port/"
printf 'alice:secret\n' >"$tmp/users"
printf '[server]\nhosts = 127.0.0.1:%s\n[auth]\ntype = htpasswd\nhtpasswd_filename = %s\nhtpasswd_encryption = plain\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = %s\n' \
    "$port" "$tmp/users" "$tmp/radicale" >"$tmp/radicale.conf"
/usr/bin/radicale --config "$tmp/radicale.conf" >"$tmp/radicale.log" 2>&1 &
pids+=($!)
answers() { curl -s -o /dev/null --max-time 2 -u alice:secret -X PROPFIND "$server"; }
within 30 answers || { fail "Radicale listens at $server" "$(log_tail "$tmp/radicale.log")"; finish; }
pass "Radicale listens at $server"
phone() { timeout 30 /usr/bin/python3 "$root/tests/caldav/phone.py" "$server" alice secret "$calendar" "$@"; }
on_phone() { phone titles 2>/dev/null | grep -qxF "$1"; }

# --- the window -------------------------------------------------------------
{
    tasks_head
    task_entry 1 "Water the plants" "" 9 0 ""
    alerts_head
    tasks_end
} >"$tmp/work/tasks.txt"
open_window() {
    (cd "$tmp/work" && exec "$build/bin/tolvane") >>"$tmp/tolvane.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    main=$(find_window '^Tolvane$' 20)
    [ -n "$main" ] || { fail "tolvane shows its window" "$(log_tail "$tmp/tolvane.log")"; finish; }
}
keys() { # window, keys...
    local window=$1
    shift
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" 2>/dev/null
    xdotool key --clearmodifiers "$@"
}
typed() { # window, text
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null
    xdotool type --clearmodifiers --delay 20 "$2"
}
closed() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
open_window

# --- a) an account from the keyboard ----------------------------------------
keys "$main" alt+o
sleep 0.5
xdotool key s
dialog=$(find_window '^Sync With Server$' 10)
if [ -z "$dialog" ]; then
    fail "a) Options > Sync With Server... opens its dialog" "$(log_tail "$tmp/tolvane.log")"
    finish
fi
typed "$dialog" "$server"
keys "$dialog" Tab
typed "$dialog" alice
keys "$dialog" Tab
typed "$dialog" secret
keys "$dialog" alt+n
read_window said Connection "Choose the one to keep your tasks in" || finish
keys "$dialog" alt+o
account=$HOME/.config/tolvane/sync.conf
if within 15 closed '^Sync With Server$' && within 5 test -s "$account"; then
    pass "a) Ok closes the dialog and writes sync.conf"
else
    fail "a) Ok closes the dialog and writes sync.conf" "$(log_tail "$tmp/tolvane.log")"
    finish
fi
calendar=$(sed -n 's/^Calendar=//p' "$account")
if grep -qxF "Url=$server" "$account" && grep -qx 'User=alice' "$account" && [[ $calendar == "$server"alice/* ]] \
    && ! grep -q secret "$account" && [ "$(stat -c %a "$account")" = 600 ]; then
    pass "a) sync.conf holds the server, the user and the calendar made, no password, for its owner alone"
else
    fail "a) sync.conf holds the server, the user and the calendar made, no password, for its owner alone" \
        "$(stat -c %a "$account"; cat "$account")"
fi
if curl -s --max-time 5 -u alice:secret -X PROPFIND -H 'Depth: 0' "$calendar" | grep -q Tolvane; then
    pass "a) the calendar \"Tolvane\" is on the server"
else
    fail "a) the calendar \"Tolvane\" is on the server" "$calendar"
fi
read_window state "In step with the server at"
if within 10 on_phone "Water the plants"; then
    pass "a) the round after Ok sends the list to the server"
else
    fail "a) the round after Ok sends the list to the server" "$(phone titles 2>&1)"
fi

# --- b) added in the window, on the server within a few seconds --------------
keys "$main" ctrl+n
editor=$(find_window '^New / Edit task$' 10)
if [ -n "$editor" ]; then
    typed "$editor" "Renew the passport"
    keys "$editor" alt+o
    saved_at=$(date +%s%N)
    within 10 closed '^New / Edit task$' || fail "b) Ok closes the task editor"
    if within 15 on_phone "Renew the passport"; then
        pass "b) a task added in the window is on the server $((($(date +%s%N) - saved_at) / 1000000)) ms after its Ok"
    else
        fail "b) a task added in the window is on the server within 15 s" "$(phone titles 2>&1)"
    fi
else
    fail "b) Ctrl+N opens the task editor" "$(log_tail "$tmp/tolvane.log")"
fi

# --- c) added on the phone, in the window after one round --------------------
if phone add phone-1 "Call the plumber" "DUE:20270110T170000Z" 2>"$tmp/phone.log"; then
    keys "$main" F5
    read_window --wait 10 rows "Call the plumber" "Renew the passport" "Water the plants"
    read_window state "In step with the server at"
    if grep -q 'ttl=Call the plumber' "$tmp/work/tasks.txt"; then
        pass "c) the phone's task is in tasks.txt"
    else
        fail "c) the phone's task is in tasks.txt"
    fi
else
    fail "c) the phone adds a task" "$(log_tail "$tmp/phone.log")"
fi

# --- d) the next session: its password asked once ----------------------------
keys "$main" ctrl+q
if reap "$pid" 10; then pass "d) Ctrl+Q ends the window"; else fail "d) Ctrl+Q ends the window"; fi
phone edit phone-1 "Call the plumber at nine" 2>"$tmp/phone.log" || fail "d) the phone edits its task" "$(log_tail "$tmp/phone.log")"
open_window
if question=$(find_window '^Sync With Server$' 15) && [ -n "$question" ]; then
    pass "d) with no secret service the password is asked at start"
    # The state line changes with every round; the list stays where it is.
    read_window place "$tmp/list-place" --text "Syncing..."
    typed "$question" secret
    keys "$question" Return
    read_window --wait 10 rows "Call the plumber at nine"
    read_window place "$tmp/list-place" --text "In step with the server at"
else
    fail "d) with no secret service the password is asked at start" "$(log_tail "$tmp/tolvane.log")"
fi
phone add phone-2 "Sweep the chimney" "" 2>"$tmp/phone.log" || fail "d) the phone adds a task" "$(log_tail "$tmp/phone.log")"
keys "$main" F5
read_window --wait 10 rows "Sweep the chimney"
if closed '^Sync With Server$'; then
    pass "d) Sync Now does not ask again within the session"
else
    fail "d) Sync Now does not ask again within the session"
fi
keys "$main" ctrl+q
reap "$pid" 10 >/dev/null
finish
