#!/usr/bin/env bash
# The CalDAV engine against real servers on 127.0.0.1, each on a free port
# with a configuration and storage of its own under the scratch folder:
# Radicale (htpasswd users, plain and again behind a self-signed
# certificate) and Xandikos (no users), with python3-caldav as the phone
# that adds, edits, completes and deletes on the other side, and servers
# that answer a login page, a 207 of text, or nothing at all. The same
# steps (tests/caldav/conformance.cpp) run against both servers:
# discovery, MKCALENDAR, PUT new / If-Match / 412, sync-collection from a
# token and from a refused one, multiget, DELETE, a wrong password, the
# pages that are no calendar, a time-out, and the certificate refused,
# then taken once its fingerprint is pinned; then the sync round with the
# phone on the other side (a first upload, a round that writes nothing,
# each DUE form, edits on both sides, done there, deleted here, text
# beyond Windows-1252, other apps' properties, 1100 items, a calendar
# emptied, a broken item in Radicale's storage, and the failures). Then the
# window's dialog, offscreen, against Radicale: the calendars listed,
# "Tolvane" made, a wrong password, the certificate refused and then pinned
# in sync.conf. Then `tolvane --sync` as a user runs it, without a display,
# against Radicale: no account, the password command, the password from the
# secret service (gnome-keyring on a session bus of the stage's own), a
# wrong password, an untrusted certificate, the first upload that the phone
# sees, and a calendar emptied there. Every wait is bounded and every
# server ends with the stage.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build

suite=caldav
make_scratch
private_home
need_programs "$build" caldav_conformance syncwindow_dialog caldav_storesecret
for program in /usr/bin/radicale xandikos openssl curl /usr/bin/python3 dbus-daemon gnome-keyring-daemon; do
    command -v "$program" >/dev/null || { fail "$program is installed" "see scripts/ci.d/66-caldav.packages"; finish; }
done
/usr/bin/python3 -c 'import caldav' 2>/dev/null || { fail "python3-caldav is installed"; finish; }

# The engine is for runs with an account: the programs and their modules
# load neither Qt Network nor libical of their own accord. The window's sync
# module (tolvane_syncwindow.so) is what an account loads, and the module
# of `tolvane --sync` what that command loads.
need_programs "$build" tolvane tolvane_sync.so
for program in "$build"/bin/tolvane "$build"/bin/dawnpost "$build"/bin/dawnpost_*.so; do
    if linked=$(ldd "$program" | grep -E 'libical|libQt6Network'); then
        fail "$(basename "$program") links no Qt Network and no libical" "$linked"
    else
        pass "$(basename "$program") links no Qt Network and no libical"
    fi
done
if ldd "$build/bin/tolvane_sync.so" | grep -q libQt6Network; then
    pass "tolvane_sync.so is what links Qt Network"
else
    fail "tolvane_sync.so is what links Qt Network" "$(ldd "$build/bin/tolvane_sync.so")"
fi

free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Any HTTP answer at all to a PROPFIND (curl's own status is 0 then).
# shellcheck disable=SC2317  # called through within
answers() { curl -sk -o /dev/null --max-time 2 -X PROPFIND "$@"; }
# start NAME URL [curl options] -- COMMAND...: runs the server, waits for it.
start() {
    local name=$1 url=$2 options=()
    shift 2
    while [ "$1" != -- ]; do options+=("$1"); shift; done
    shift
    "$@" >"$tmp/$name.log" 2>&1 &
    pids+=($!)
    if within 30 answers "${options[@]}" "$url"; then
        pass "$name listens at $url"
    else
        fail "$name listens at $url" "$(log_tail "$tmp/$name.log")"
        finish
    fi
}

# bob is the window's dialog's, dave and carol those of `tolvane --sync`:
# the calendars of each no other step touches.
printf 'alice:secret\nbob:secret\ndave:sesame\ncarol:lantern\n' >"$tmp/users"
radicale_config() { # folder port [certificate key]
    printf '[server]\nhosts = 127.0.0.1:%s\n' "$2"
    [ $# -gt 2 ] && printf 'ssl = True\ncertificate = %s\nkey = %s\n' "$3" "$4"
    printf '[auth]\ntype = htpasswd\nhtpasswd_filename = %s\nhtpasswd_encryption = plain\n' "$tmp/users"
    printf '[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = %s\n' "$1"
}

# --- the servers ------------------------------------------------------------------
radicale_port=$(free_port)
radicale_config "$tmp/radicale" "$radicale_port" >"$tmp/radicale.conf"
start Radicale "http://127.0.0.1:$radicale_port/" -u alice:secret -- \
    /usr/bin/radicale --config "$tmp/radicale.conf"

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/key.pem" -out "$tmp/cert.pem" -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >"$tmp/openssl.log" 2>&1 ||
    { fail "a self-signed certificate" "$(log_tail "$tmp/openssl.log")"; finish; }
fingerprint=$(openssl x509 -in "$tmp/cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
tls_port=$(free_port)
radicale_config "$tmp/radicale-tls" "$tls_port" "$tmp/cert.pem" "$tmp/key.pem" >"$tmp/radicale-tls.conf"
start "Radicale with TLS" "https://127.0.0.1:$tls_port/" -u alice:secret -- \
    /usr/bin/radicale --config "$tmp/radicale-tls.conf"

xandikos_port=$(free_port)
start Xandikos "http://127.0.0.1:$xandikos_port/" -- \
    xandikos -d "$tmp/xandikos" --defaults -l 127.0.0.1 -p "$xandikos_port"

/usr/bin/python3 "$root/tests/caldav/fakeservers.py" "$tmp/fake.ports" >"$tmp/fake.log" 2>&1 &
pids+=($!)
if within 20 test -s "$tmp/fake.ports"; then
    read -r html_port text_port silent_port <"$tmp/fake.ports"
    pass "servers that are no calendar"
else
    fail "servers that are no calendar" "$(log_tail "$tmp/fake.log")"
    finish
fi

# --- the same steps against each ----------------------------------------------------
export DAV_PHONE="$root/tests/caldav/phone.py"
export DAV_HTML_URL="http://127.0.0.1:$html_port/dav/"
export DAV_TEXT207_URL="http://127.0.0.1:$text_port/dav/"
export DAV_SILENT_URL="http://127.0.0.1:$silent_port/dav/"
conform() { # name, then the server's variables
    local name=$1 out="$tmp/conformance-$1.txt" status
    shift
    (cd "$tmp" && timeout 240 env "$@" "$build/bin/caldav_conformance" >"$out" 2>&1)
    status=$?
    if [ "$status" -eq 0 ]; then
        pass "the client against $name: $(grep '^Totals' "$out")"
    else
        fail "the client against $name (status $status)" "$(grep -A3 '^FAIL\|^QFATAL\|^Totals' "$out" | head -n 40)"
    fi
}
conform Radicale DAV_URL="http://127.0.0.1:$radicale_port/" DAV_USER=alice DAV_PASSWORD=secret \
    DAV_TLS_URL="https://127.0.0.1:$tls_port/" DAV_TLS_FINGERPRINT="$fingerprint" \
    DAV_STORAGE="$tmp/radicale/collection-root"
conform Xandikos DAV_URL="http://127.0.0.1:$xandikos_port/" DAV_USER= DAV_PASSWORD=

# --- the window's dialog, offscreen -------------------------------------------------
out="$tmp/dialog.txt"
(cd "$tmp" && timeout 240 env QT_QPA_PLATFORM=offscreen DAV_URL="http://127.0.0.1:$radicale_port/" \
    DAV_DIALOG_USER=bob DAV_PASSWORD=secret DAV_TLS_URL="https://127.0.0.1:$tls_port/" \
    DAV_TLS_FINGERPRINT="$fingerprint" "$build/bin/syncwindow_dialog" >"$out" 2>&1)
status=$?
if [ "$status" -eq 0 ] && ! grep -q '^SKIP' "$out"; then
    pass "the sync dialog against Radicale: $(grep '^Totals' "$out")"
else
    fail "the sync dialog against Radicale (status $status)" "$(grep -A3 '^FAIL\|^QFATAL\|^SKIP\|^Totals' "$out" | head -n 40)"
fi

# --- tolvane --sync, as a user runs it ------------------------------------------------
# Each case has a folder of its own for tasks.txt, so that the side file of
# one (kept by the task file's path) is never another's.
config="$tmp/sync-config"
export XDG_STATE_HOME="$tmp/sync-state"
account() { # the [Server] lines of sync.conf, or none: no account
    rm -f "$config/tolvane/sync.conf"
    (($#)) || return 0
    mkdir -p "$config/tolvane"
    (umask 077 && printf '[Server]\n%s\n' "$@" >"$config/tolvane/sync.conf")
}
# run_sync FOLDER [PROGRAM]: the command in FOLDER, with no display, no
# platform and no session bus (but $session_bus); sets $status and $said
# (its standard error).
session_bus=()
run_sync() {
    mkdir -p "$1"
    (cd "$1" && timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u DBUS_SESSION_BUS_ADDRESS \
        -u QT_QPA_PLATFORM "${session_bus[@]}" XDG_CONFIG_HOME="$config" "${2:-$build/bin/tolvane}" --sync) \
        >"$tmp/sync.out" 2>"$tmp/sync.err"
    status=$?
    said=$(cat "$tmp/sync.err")
}
# expect WHAT STATUS LINE-START: one line on standard error, nothing on standard output.
expect() {
    if [ "$status" -eq "$2" ] && [ "$(wc -l <"$tmp/sync.err")" -eq 1 ] && [[ "$said" == "tolvane: $3"* ]] \
            && [ ! -s "$tmp/sync.out" ]; then
        pass "tolvane --sync, $1: status $2, one line: $said"
    else
        fail "tolvane --sync, $1: status $2, one line 'tolvane: $3...'" "status $status"$'\n'"$said"$'\n'"$(cat "$tmp/sync.out")"
    fi
}
write_tasks() { # folder, then titles
    local folder=$1 title
    shift
    mkdir -p "$folder"
    {
        tasks_head
        for title in "$@"; do task_entry 3 "$title" Home 9 0 ""; done
        tasks_end
    } >"$folder/tasks.txt"
}
# A user's tasks as his phone sees them (dave's, or USER PASSWORD): every
# summary, one a line, sorted.
phone_summaries() {
    /usr/bin/python3 - "http://127.0.0.1:$radicale_port/" "${1:-dave}" "${2:-sesame}" <<'PY'
import sys, caldav
client = caldav.DAVClient(sys.argv[1], username=sys.argv[2], password=sys.argv[3])
print("\n".join(sorted(str(t.vobject_instance.vtodo.summary.value)
                       for c in client.principal().calendars() for t in c.todos(include_completed=True))))
PY
}
phone_delete_all() { # USER PASSWORD, dave's by default
    /usr/bin/python3 - "http://127.0.0.1:$radicale_port/" "${1:-dave}" "${2:-sesame}" <<'PY'
import sys, caldav
client = caldav.DAVClient(sys.argv[1], username=sys.argv[2], password=sys.argv[3])
for c in client.principal().calendars():
    for t in c.todos(include_completed=True):
        t.delete()
PY
}
password_command() { # the password it prints; it leaves a mark when it runs
    printf '#!/bin/sh\ntouch %s/password-asked\necho %s\n' "$tmp" "$1" >"$tmp/password.sh"
    chmod 700 "$tmp/password.sh"
    rm -f "$tmp/password-asked"
}
plain="http://127.0.0.1:$radicale_port/"

account
run_sync "$tmp/work-none"
expect "no account, no display" 1 "no account: $config/tolvane/sync.conf does not exist"
# The installed program finds its module in the private folder.
if out=$(timeout 120 cmake --install "$build" --prefix "$tmp/prefix" 2>&1); then
    run_sync "$tmp/work-none" "$tmp/prefix/bin/tolvane"
    expect "installed, no account" 1 "no account:"
else
    fail "cmake --install into a temporary prefix" "$out"
fi

write_tasks "$tmp/work-first" "Call the plumber" "Renew the passport"
cp "$tmp/work-first/tasks.txt" "$tmp/first-before.txt"
password_command sesame
account "Url=$plain" "User=dave" "PasswordCommand=$tmp/password.sh"
run_sync "$tmp/work-first"
if [ -e "$tmp/password-asked" ]; then
    pass "tolvane --sync runs the account's PasswordCommand"
else
    fail "tolvane --sync runs the account's PasswordCommand" "$said"
fi
first_status=$status first_said=$said

# carol keeps her password in the keyring.
dbus-daemon --session --nofork --print-address=3 3>"$tmp/session.address" 2>"$tmp/session.log" &
pids+=($!)
if within 20 test -s "$tmp/session.address"; then
    session_bus=("DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/session.address")")
    printf 'keyring' | env "${session_bus[@]}" gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$tmp/keyring.log" 2>&1 &
    pids+=($!)
    # shellcheck disable=SC2317  # called through within
    store() { printf 'lantern\n' | env "${session_bus[@]}" "$build/bin/caldav_storesecret" "$plain" carol 2>>"$tmp/keyring.log"; }
    if within 20 store; then
        account "Url=$plain" "User=carol"
        write_tasks "$tmp/work-keyring" "Feed the cat"
        run_sync "$tmp/work-keyring"
        keyring_status=$status keyring_said=$said
        # What it says without the keyring, for the next check.
        session_bus=()
        run_sync "$tmp/work-keyring"
        expect "no secret service on the session" 1 "no password: "
    else
        fail "a password in gnome-keyring on the stage's own session bus" "$(log_tail "$tmp/keyring.log")"
    fi
else
    fail "a session bus of the stage's own" "$(log_tail "$tmp/session.log")"
fi
status=$first_status said=$first_said

seen=$(phone_summaries 2>&1)
# The file holds no ids: its bytes stay as they were.
if [ "$status" -eq 0 ] && [ "$seen" = $'Call the plumber\nRenew the passport' ] \
        && cmp -s "$tmp/first-before.txt" "$tmp/work-first/tasks.txt"; then
    pass "tolvane --sync, the first upload: status 0, the phone sees both tasks, tasks.txt as it was"
else
    fail "tolvane --sync, the first upload: status 0, the phone sees both tasks, tasks.txt as it was" \
        "status $status: $said"$'\n'"phone: $seen"$'\n'"$(diff "$tmp/first-before.txt" "$tmp/work-first/tasks.txt" | head)"
fi
seen=$(phone_summaries carol lantern 2>&1)
if [ "${keyring_status:-}" = 0 ] && [ "$seen" = "Feed the cat" ]; then
    pass "tolvane --sync, the password from the secret service: status 0, the phone sees the task"
else
    fail "tolvane --sync, the password from the secret service: status 0, the phone sees the task" \
        "status ${keyring_status:-}: ${keyring_said:-}"$'\n'"phone: $seen"
fi

account "Url=$plain" "User=dave" "PasswordCommand=$tmp/password.sh"
password_command wrong
run_sync "$tmp/work-first"
expect "a wrong password" 1 "password refused"

account "Url=https://127.0.0.1:$tls_port/" "User=dave" "PasswordCommand=$tmp/password.sh"
password_command sesame
write_tasks "$tmp/work-tls" "Water the plants"
run_sync "$tmp/work-tls"
expect "a self-signed certificate" 1 "certificate not trusted"

account "Url=$plain" "User=dave" "PasswordCommand=$tmp/password.sh"
cp "$tmp/work-first/tasks.txt" "$tmp/first-synced.txt"
run_sync "$tmp/work-first"
if [ "$status" -eq 0 ] && [ -z "$said" ] && cmp -s "$tmp/first-synced.txt" "$tmp/work-first/tasks.txt" \
        && [ "$(phone_summaries 2>&1)" = $'Call the plumber\nRenew the passport' ]; then
    pass "tolvane --sync, nothing changed: status 0, nothing said or written"
else
    fail "tolvane --sync, nothing changed: status 0, nothing said or written" "status $status: $said"
fi

# emptied PHONE-USER PHONE-PASSWORD FOLDER WHAT: the calendar emptied on the
# phone, then the command: status 2 and nothing written on either side.
emptied() {
    cp "$3/tasks.txt" "$tmp/emptied-before.txt"
    phone_delete_all "$1" "$2"
    run_sync "$3"
    [ "$status" -eq 2 ] && cmp -s "$tmp/emptied-before.txt" "$3/tasks.txt" \
        && [ -z "$(phone_summaries "$1" "$2" 2>&1)" ] && [ "$(wc -l <"$tmp/sync.err")" -ge 1 ]
}
if emptied dave sesame "$tmp/work-first"; then
    pass "tolvane --sync, a calendar emptied there: status 2, nothing written on either side: $said"
else
    fail "tolvane --sync, a calendar emptied there: status 2, nothing written on either side" \
        "status $status: $said"$'\n'"$(diff "$tmp/emptied-before.txt" "$tmp/work-first/tasks.txt" | head)"
fi
# Emptied right after the round that uploaded: Radicale's ctag is a digest
# of what the calendar holds, so the empty calendar has the ctag it had
# before the upload, which must not read as unchanged.
password_command lantern
account "Url=$plain" "User=carol" "PasswordCommand=$tmp/password.sh"
if emptied carol lantern "$tmp/work-keyring"; then
    pass "tolvane --sync, a calendar emptied right after the first upload: status 2"
else
    fail "tolvane --sync, a calendar emptied right after the first upload: status 2" "status $status: $said"
fi

finish
