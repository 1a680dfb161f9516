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
#   d) the server's action on the notification (Show): the popup, in a
#      process apart, and the run ends;
#   e) no server on the bus: the popup window appears, the run ends;
#   f) no display (no desktop session yet): one line, status 0, nothing
#      recorded; the next run with a server reminds of that task;
#   g) a notification that expires comes again at the next run; once
#      dismissed it does not;
#   h) the server leaves the bus: the tasks come again;
#   i) two runs at once: one notification;
#   j) a reminder out when the logon popup comes: withdrawn, one of them;
#   k) a server without body-markup gets plain text;
#   l) the state file a link to tasks.txt: tasks.txt is left as it was;
#   m) a state folder others may write in: nothing kept there, the state
#      kept in $XDG_RUNTIME_DIR for the session, said once.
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
start_server() { # [dunst options]
    dunst "$@" >"$tmp/dunst.log" 2>&1 &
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
            && grep -qx "line=$marked_title (due .*)" <<<"$h" && grep -qx 'line=Taxes (late: due .*)' <<<"$h" \
            && ! grep -q '^line=.*:[0-9][0-9]:[0-9][0-9]' <<<"$h" \
            && ! grep -q 'Far off' <<<"$h"; then
        pass "a) two marked tasks: one notification from Tolvane naming both, the late one as such, no seconds"
    else
        fail "a) two marked tasks: one notification from Tolvane naming both, the late one as such, no seconds" "$h"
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

# The popup a run started apart: found by its window, ended by its pid.
close_popup() { # window
    local popup
    popup=$(xdotool getwindowpid "$1" 2>/dev/null)
    [ -n "$popup" ] && kill "$popup" 2>/dev/null
    within 10 sh -c '! xdotool search --onlyvisible --name "^Tolvane Alert!$" >/dev/null 2>&1'
}

# --- d) Show: the popup -----------------------------------------------------------
write_tasks "Dentist" "Licence"
start_remind "$tmp/remind-show.log"
if within 20 displayed; then
    # The server's own action on the notification at the top.
    dunstctl action 0
    if window=$(find_window '^Tolvane Alert!$' 30) && [ -n "$window" ]; then
        pass "d) Show on the notification opens the popup"
        # The popup is no part of the run: the run ends, the window stays.
        reap "$pid" 20
        rc=$?
        popup=$(xdotool getwindowpid "$window" 2>/dev/null)
        if [ "$rc" -eq 0 ] && [ -n "$popup" ] && alive "$popup" && [ "$popup" != "$pid" ] \
                && [ "$(cat "/proc/$popup/comm" 2>/dev/null)" = dawnpost ]; then
            pass "d) the run ends while the popup stays open, in a process named dawnpost"
        else
            fail "d) the run ends while the popup stays open, in a process named dawnpost" \
                "exit status $rc, popup pid ${popup:-none} ($(cat "/proc/$popup/comm" 2>/dev/null))"$'\n'"$(log_tail "$tmp/remind-show.log")"
        fi
        close_popup "$window"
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
        reap "$pid" 20
        rc=$?
        if [ "$rc" -eq 0 ]; then pass "e) the run ends with status 0, the popup open"; else
            fail "e) the run ends with status 0, the popup open" "exit status $rc"$'\n'"$(log_tail "$tmp/remind-d.log")"; fi
        close_popup "$window"
    else
        fail "e) no server on the bus: the popup window appears" "$(log_tail "$tmp/remind-d.log")"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if unchanged; then pass "e) tasks.txt is unchanged"; else fail "e) tasks.txt is unchanged"; fi

    # --- f) no display: no desktop session yet ---------------------------------
    write_tasks "Dentist" "Licence" "Passport" "Visa"
    cp "$state" "$tmp/state-before-e"
    start_remind "$tmp/remind-e.log" -u DISPLAY -u WAYLAND_DISPLAY
    reap "$pid" 20
    rc=$?
    err=$(cat "$tmp/remind-e.log")
    if [ "$rc" -eq 0 ] && [ "$(wc -l <<<"$err")" -eq 1 ] \
            && [[ "$err" == "dawnpost: no desktop session to remind in yet: "*"cannot open a window"* ]] \
            && cmp -s "$state" "$tmp/state-before-e"; then
        pass "f) no display: one line, status 0, nothing recorded: $err"
    else
        fail "f) no display: one line, status 0, nothing recorded" "exit status $rc"$'\n'"$err"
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

# --- g) expiry brings the tasks back, dismissal does not ------------------------
# Ends the run's wait by the server's own timeout: 2 s for every urgency, and
# no idle pause, which Xvfb's untouched input would bring on.
cat >"$tmp/dunstrc-expire" <<'RC'
[global]
idle_threshold = 0
[urgency_low]
timeout = 2
[urgency_normal]
timeout = 2
[urgency_critical]
timeout = 2
RC
# Dismissal is what dunstctl close-all does: as a user's click, reason 2.
expect_one() { # name, title: a run whose one notification names the title
    local h
    h=$(history_of | awk '/^--$/ { exit } { print }')
    grep -qx "summary=1 task needs your attention" <<<"$h" && grep -qx "line=$2 (due .*)" <<<"$h"
}
if stop_server && start_server -config "$tmp/dunstrc-expire"; then
    write_tasks "Dentist" "Licence" "Passport" "Visa" "Expiring"
    start_remind "$tmp/remind-g1.log"
    if within 20 displayed && reap "$pid" 30 && ! displayed; then
        start_remind "$tmp/remind-g2.log"
        if within 20 displayed && expect_one g "Expiring"; then
            pass "g) a notification that expired comes again at the next run"
        else
            fail "g) a notification that expired comes again at the next run" "$(history_of)"
        fi
        dunstctl close-all
        reap "$pid" 20
        start_remind "$tmp/remind-g3.log"
        reap "$pid" 20
        rc=$?
        if [ "$rc" -eq 0 ] && ! displayed && [ ! -s "$tmp/remind-g3.log" ]; then
            pass "g) once dismissed it does not"
        else
            fail "g) once dismissed it does not" "exit status $rc, displayed $(dunstctl count displayed)"$'\n'"$(log_tail "$tmp/remind-g3.log")"
        fi
    else
        fail "g) the run ends when its notification expires" "$(log_tail "$tmp/remind-g1.log")"
    fi
else
    fail "g) dunst with a short timeout" "$(log_tail "$tmp/dunst.log")"
fi
stop_server
start_server

# --- h) the server leaves the bus ---------------------------------------------------
write_tasks "Dentist" "Licence" "Passport" "Visa" "Expiring" "Orphaned"
start_remind "$tmp/remind-h1.log"
if within 20 displayed; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    reap "$pid" 20
    rc=$?
    if [ "$rc" -eq 0 ] && start_server && remind_once h2 && expect_one h "Orphaned"; then
        pass "h) tasks whose server left the bus come again"
    else
        fail "h) tasks whose server left the bus come again" "exit status $rc"$'\n'"$(history_of)"$'\n'"$(log_tail "$tmp/remind-h1.log")"
    fi
else
    fail "h) a notification is shown before the server goes" "$(log_tail "$tmp/remind-h1.log")"
fi

# --- i) two runs at once ---------------------------------------------------------------
write_tasks "Dentist" "Licence" "Passport" "Visa" "Expiring" "Orphaned" "Twice"
before=$(history_count)
start_remind "$tmp/remind-i1.log"
first=$pid
start_remind "$tmp/remind-i2.log"
second=$pid
if within 20 displayed && sleep 1 && [ "$(dunstctl count displayed)" = 1 ]; then
    dunstctl close-all
    reap "$first" 20
    rc1=$?
    reap "$second" 20
    rc2=$?
    if [ "$rc1" -eq 0 ] && [ "$rc2" -eq 0 ] && [ "$(history_count)" = $((before + 1)) ]; then
        pass "i) two runs at once: one notification"
    else
        fail "i) two runs at once: one notification" "exit status $rc1 and $rc2, history $before -> $(history_count)"
    fi
else
    fail "i) two runs at once: one notification" "displayed $(dunstctl count displayed)"$'\n'"$(history_of)"
    dunstctl close-all
fi

# --- j) the logon popup while a reminder is out ------------------------------------
write_tasks "Dentist" "Licence" "Passport" "Visa" "Expiring" "Orphaned" "Twice" "Logon"
start_remind "$tmp/remind-j.log"
if within 20 displayed; then
    logon_words=("${exec_words[@]}")
    unset 'logon_words[${#logon_words[@]}-1]'
    (cd "$HOME" && exec "${logon_words[@]}") >"$tmp/logon-j.log" 2>&1 &
    logon=$!
    pids+=("$logon")
    if window=$(find_window '^Tolvane Alert!$' 30) && [ -n "$window" ] && reap "$pid" 20 \
            && within 10 sh -c '[ "$(dunstctl count displayed)" = 0 ]'; then
        pass "j) the logon popup withdraws the reminder that was out"
    else
        fail "j) the logon popup withdraws the reminder that was out" \
            "displayed $(dunstctl count displayed)"$'\n'"$(log_tail "$tmp/remind-j.log")"$'\n'"$(log_tail "$tmp/logon-j.log")"
    fi
    kill "$logon" 2>/dev/null
    wait "$logon" 2>/dev/null
    start_remind "$tmp/remind-j2.log"
    reap "$pid" 20
    if ! displayed && [ ! -s "$tmp/remind-j2.log" ]; then
        pass "j) what the popup showed is not reminded of again"
    else
        fail "j) what the popup showed is not reminded of again" "$(log_tail "$tmp/remind-j2.log")"
        dunstctl close-all
    fi
else
    fail "j) a notification is shown before the logon" "$(log_tail "$tmp/remind-j.log")"
fi

# --- k) a server without body-markup ------------------------------------------------
stop_server
cat >"$tmp/plain-server.py" <<'PY'
# A notification server that offers no markup, writes what it is sent and
# dismisses each notification as a user would.
import json, sys
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
IFACE = "org.freedesktop.Notifications"

class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last = 0

    @dbus.service.method(IFACE, out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.method(IFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ("plain", "test", "1", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last += 1
        with open(sys.argv[1], "a") as out:
            out.write(json.dumps({"summary": str(summary), "body": str(body),
                                  "actions": [str(a) for a in actions]}) + "\n")
        number = self.last
        GLib.timeout_add(300, lambda: self.NotificationClosed(number, 2) and False)
        return number

    @dbus.service.method(IFACE, in_signature="u")
    def CloseNotification(self, number):
        self.NotificationClosed(number, 3)

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, number, reason):
        pass

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, number, key):
        pass

bus = dbus.SessionBus()
server = Server(bus)
name = dbus.service.BusName(IFACE, bus)
GLib.MainLoop().run()
PY
write_tasks "Dentist" "Licence" "Passport" "Visa" "Expiring" "Orphaned" "Twice" "Logon" "Tom & Jerry <3"
# Debian's own interpreter, whose modules the packages above installed.
/usr/bin/python3 "$tmp/plain-server.py" "$tmp/plain.jsonl" >"$tmp/plain-server.log" 2>&1 &
plain=$!
pids+=("$plain")
if within 20 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications org.freedesktop.Notifications.GetCapabilities >/dev/null 2>&1'; then
    start_remind "$tmp/remind-k.log"
    reap "$pid" 20
    rc=$?
    sent=$(cat "$tmp/plain.jsonl" 2>/dev/null)
    if [ "$rc" -eq 0 ] && python3 -c '
import json, sys
n = json.loads(sys.stdin.readline())
assert n["body"].startswith("Tom & Jerry <3 (due "), n
assert n["actions"] == ["default", "Show"], n
' <<<"$sent"; then
        pass "k) a server without body-markup gets plain text, and one Show"
    else
        fail "k) a server without body-markup gets plain text, and one Show" "exit status $rc"$'\n'"$sent"$'\n'"$(log_tail "$tmp/remind-k.log")"
    fi
else
    fail "k) the plain server answers" "$(log_tail "$tmp/plain-server.log")"
fi
kill "$plain" 2>/dev/null
wait "$plain" 2>/dev/null

# --- l) the state file a link ----------------------------------------------------------
if start_server; then
    write_tasks "Linked"
    rm -f "$state"
    ln -s "$HOME/tasks.txt" "$state"
    if remind_once l && unchanged && [ -f "$state" ] && [ ! -L "$state" ] \
            && [ "$(stat -c %a "$state")" = 600 ]; then
        pass "l) a state file that is a link: its target is left as it was, the state a file of its own"
    else
        fail "l) a state file that is a link: its target is left as it was, the state a file of its own" \
            "$(ls -la "$(dirname "$state")")"$'\n'"$(head -c 300 "$HOME/tasks.txt")"
    fi
fi

# --- m) a state folder others may write in -------------------------------------------
if dunstctl is-paused >/dev/null 2>&1; then
    folder=$(dirname "$state")
    rm -f "$state"
    chmod 0777 "$folder"
    write_tasks "Linked" "Shared"
    if remind_once m1; then
        warned=$(cat "$tmp/remind-m1.log")
        write_tasks "Linked" "Shared" "Again"
        if remind_once m2 && expect_one m "Again" && [ ! -e "$state" ] \
                && [ -s "$XDG_RUNTIME_DIR/tolvane/reminded" ] && [ "$(wc -l <<<"$warned")" -eq 1 ] \
                && [[ "$warned" == *"others may write in the folder $folder"*"$XDG_RUNTIME_DIR/tolvane"* ]] \
                && [ ! -s "$tmp/remind-m2.log" ]; then
            pass "m) a folder others may write in is left alone; the session keeps the state, said once: $warned"
        else
            fail "m) a folder others may write in is left alone; the session keeps the state, said once" \
                "$warned"$'\n'"$(cat "$tmp/remind-m2.log")"$'\n'"$(ls -la "$folder" "$XDG_RUNTIME_DIR/tolvane" 2>&1)"
        fi
    fi
    chmod 0700 "$folder"
fi

finish
