#!/usr/bin/env bash
# End-to-end test of the reminder: the installed `dawnpost --remind`, run as
# its installed user service runs it (ExecStart= in WorkingDirectory=~),
# against a real notification server (dunst) on a private session bus in
# Xvfb. Notifications are read back with `dunstctl history` after
# `dunstctl close-all`, which also ends the run waiting for Show.
#   a) two marked tasks: one notification naming both, the markup of a
#      title arriving as text;
#   b) run again: no notification;
#   c) a newly marked task: a notification for it alone;
#   d) the server's action on the notification (Show): the popup;
#   e) no server on the bus: the popup window appears;
#   f) no server and no display: one line, status 1, nothing recorded;
#      the next run with a server reminds of that task.
# tasks.txt is byte-identical after every run. Every step is bounded.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build

suite=reminders
make_scratch

# --- installation ---------------------------------------------------------
need_programs "$build" dawnpost
prefix="$tmp/prefix"
install_into "$build" "$prefix"
service="$prefix/lib/systemd/user/dawnpost-remind.service"
[ -e "$service" ] || { fail "installed files" "missing $service"; finish; }
exec_start=$(sed -n 's/^ExecStart=//p' "$service")
# Its words as systemd splits them; none of them is quoted.
read -r -a exec_words <<<"$exec_start"
if [ "$exec_start" = "$prefix/bin/dawnpost --remind" ]; then
    pass "the service runs the installed program: $exec_start"
else
    fail "the service runs the installed program" "ExecStart=$exec_start"
    finish
fi

# --- a private home, display and session bus --------------------------------
private_home
if ! start_xvfb 1024 768; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
# A bus that activates nothing: the server is there only while we run it.
cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$tmp/bus.conf" --nofork --print-address=3 3>"$tmp/bus.address" 2>"$tmp/bus.log" &
pids+=($!)
if within 20 test -s "$tmp/bus.address"; then
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    pass "a private session bus"
else
    fail "a private session bus" "$(log_tail "$tmp/bus.log")"
    finish
fi

server=""
start_server() {
    dunst >"$tmp/dunst.log" 2>&1 &
    server=$!
    pids+=("$server")
    within 20 dunstctl is-paused >/dev/null 2>&1
}
stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    within 10 sh -c '! dunstctl is-paused >/dev/null 2>&1'
}

# --- tasks.txt --------------------------------------------------------------------
marked_title='Pay <b>rent</b> & gas'
write_tasks() { # extra marked titles
    {
        tasks_head
        task_entry 1 "$marked_title" Home 9 0 "Landlord"
        task_entry -1 "Taxes" Office 17 0 "Late already"
        task_entry 30 "Far off" Home 9 0 ""
        local title
        for title in "$@"; do task_entry 2 "$title" Home 12 0 ""; done
        alerts_head
        rule_entry 3 255 on
        tasks_end
    } >"$HOME/tasks.txt"
    sha256sum "$HOME/tasks.txt" >"$tmp/tasks.sum"
}
unchanged() { sha256sum --quiet -c "$tmp/tasks.sum" >/dev/null 2>&1; }

# Runs the service's command in the background as systemd would; sets $pid.
start_remind() { # log, [env arguments]
    local log=$1
    shift
    (cd "$HOME" && exec env "$@" "${exec_words[@]}") >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
}
displayed() { [ "$(dunstctl count displayed 2>/dev/null)" -ge 1 ] 2>/dev/null; }
# The history as lines: appname, summary, then the body's lines as the
# server shows them (its markup read as text), the raw body last.
history_of() {
    dunstctl history | python3 -c '
import html, json, re, sys
for n in json.load(sys.stdin)["data"][0]:
    body = n["body"]["data"]
    print("app=" + n["appname"]["data"])
    print("summary=" + n["summary"]["data"])
    for line in body.split("\n"):
        print("line=" + html.unescape(re.sub("<[^>]*>", "", line)))
    print("raw=" + body.replace("\n", "\\n"))
    print("--")'
}
history_count() { dunstctl count history 2>/dev/null; }
# One reminder run against the server: waits for its notification, closes
# it, and expects the run to end with status 0. $1 names the run.
remind_once() {
    local name=$1 log=$tmp/remind-$1.log
    start_remind "$log"
    if ! within 20 displayed; then
        reap "$pid" 10
        fail "$name: a notification is shown" "exit status $?"$'\n'"$(log_tail "$log")"
        return 1
    fi
    dunstctl close-all
    reap "$pid" 20
    local rc=$?
    if [ "$rc" -ne 0 ]; then
        fail "$name: the run ends with status 0 once the notification is closed" "exit status $rc"$'\n'"$(log_tail "$log")"
        return 1
    fi
    return 0
}

if ! start_server; then
    fail "dunst answers on the bus" "$(log_tail "$tmp/dunst.log")"
    finish
fi
pass "dunst answers on the bus"

# --- a) two marked tasks, one notification -----------------------------------------
write_tasks
if remind_once a; then
    h=$(history_of)
    if [ "$(history_count)" = 1 ] && grep -qx 'app=Tolvane' <<<"$h" \
            && grep -qx 'summary=2 tasks need your attention' <<<"$h" \
            && grep -qx "line=$marked_title (due .*)" <<<"$h" && grep -qx 'line=Taxes (due .*)' <<<"$h" \
            && ! grep -q 'Far off' <<<"$h"; then
        pass "a) two marked tasks: one notification from Tolvane naming both"
    else
        fail "a) two marked tasks: one notification from Tolvane naming both" "$h"
    fi
    # Escaped, the server's markup shows the title's characters themselves.
    if grep -q '^raw=.*Pay &lt;b&gt;rent&lt;/b&gt; &amp; gas (due ' <<<"$h" && ! grep -q '^raw=.*<b>' <<<"$h"; then
        pass "a) a title with <b> and & arrives as text"
    else
        fail "a) a title with <b> and & arrives as text" "$h"
    fi
fi
if unchanged; then pass "a) tasks.txt is unchanged"; else fail "a) tasks.txt is unchanged" "$(cat "$HOME/tasks.txt")"; fi
state="$HOME/.local/state/tolvane/reminded"
if [ -s "$state" ]; then pass "a) the state is kept in ~/.local/state/tolvane"; else
    fail "a) the state is kept in ~/.local/state/tolvane" "$(ls -laR "$HOME/.local" 2>&1)"; fi

# --- b) again: nothing new -----------------------------------------------------
start_remind "$tmp/remind-b.log"
reap "$pid" 20
rc=$?
if [ "$rc" -eq 0 ] && [ ! -s "$tmp/remind-b.log" ] && [ "$(history_count)" = 1 ] && ! displayed; then
    pass "b) run again: no notification, silent, status 0"
else
    fail "b) run again: no notification, silent, status 0" \
        "exit status $rc, history $(history_count)"$'\n'"$(log_tail "$tmp/remind-b.log")"
fi
if unchanged; then pass "b) tasks.txt is unchanged"; else fail "b) tasks.txt is unchanged"; fi

# --- c) a newly marked task -------------------------------------------------------
write_tasks "Dentist"
if remind_once c; then
    h=$(history_of | awk '/^--$/ { exit } { print }')
    if [ "$(history_count)" = 2 ] && grep -qx 'summary=1 task needs your attention' <<<"$h" \
            && [ "$(grep -c '^line=' <<<"$h")" = 1 ] && grep -qx 'line=Dentist (due .*)' <<<"$h"; then
        pass "c) a newly marked task: a notification for it alone"
    else
        fail "c) a newly marked task: a notification for it alone" "$(history_of)"
    fi
fi
if unchanged; then pass "c) tasks.txt is unchanged"; else fail "c) tasks.txt is unchanged"; fi

# --- d) Show: the popup -----------------------------------------------------------
write_tasks "Dentist" "Licence"
start_remind "$tmp/remind-show.log"
if within 20 displayed; then
    # The server's own action on the notification at the top.
    dunstctl action 0
    if window=$(find_window '^Tolvane Alert!$' 30) && [ -n "$window" ]; then
        pass "d) Show on the notification opens the popup"
    else
        fail "d) Show on the notification opens the popup" "$(log_tail "$tmp/remind-show.log")"
    fi
else
    fail "d) a notification is shown for Show" "$(log_tail "$tmp/remind-show.log")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
dunstctl close-all
if unchanged; then pass "d) tasks.txt is unchanged"; else fail "d) tasks.txt is unchanged"; fi

# --- e) no server: the popup ---------------------------------------------------------
if stop_server; then
    write_tasks "Dentist" "Licence" "Passport"
    start_remind "$tmp/remind-d.log"
    if window=$(find_window '^Tolvane Alert!$' 30) && [ -n "$window" ]; then
        pass "e) no server on the bus: the popup window appears"
    else
        fail "e) no server on the bus: the popup window appears" "$(log_tail "$tmp/remind-d.log")"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if unchanged; then pass "e) tasks.txt is unchanged"; else fail "e) tasks.txt is unchanged"; fi

    # --- f) no server, no display ---------------------------------------------------
    write_tasks "Dentist" "Licence" "Passport" "Visa"
    cp "$state" "$tmp/state-before-e"
    start_remind "$tmp/remind-e.log" -u DISPLAY -u WAYLAND_DISPLAY
    reap "$pid" 20
    rc=$?
    err=$(cat "$tmp/remind-e.log")
    if [ "$rc" -eq 1 ] && [ "$(wc -l <<<"$err")" -eq 1 ] \
            && [[ "$err" == "dawnpost: cannot remind of 1 task: no notification service answered"*"cannot open a window"* ]] \
            && cmp -s "$state" "$tmp/state-before-e"; then
        pass "f) no server and no display: one line, status 1, nothing recorded: $err"
    else
        fail "f) no server and no display: one line, status 1, nothing recorded" "exit status $rc"$'\n'"$err"
    fi
    if unchanged; then pass "f) tasks.txt is unchanged"; else fail "f) tasks.txt is unchanged"; fi
    if start_server && remind_once f2; then
        h=$(history_of | awk '/^--$/ { exit } { print }')
        if grep -qx 'summary=1 task needs your attention' <<<"$h" && grep -qx 'line=Visa (due .*)' <<<"$h"; then
            pass "f) with the server back, the task not reminded of comes alone"
        else
            fail "f) with the server back, the task not reminded of comes alone" "$(history_of)"
        fi
    fi
else
    fail "dunst stops" "$(log_tail "$tmp/dunst.log")"
fi

finish
