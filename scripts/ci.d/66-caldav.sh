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
# in sync.conf. Every wait is bounded and every server ends with the stage.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build

suite=caldav
make_scratch
private_home
need_programs "$build" caldav_conformance syncwindow_dialog
for program in /usr/bin/radicale xandikos openssl curl /usr/bin/python3; do
    command -v "$program" >/dev/null || { fail "$program is installed" "see scripts/ci.d/66-caldav.packages"; finish; }
done
/usr/bin/python3 -c 'import caldav' 2>/dev/null || { fail "python3-caldav is installed"; finish; }

# The engine is for runs with an account: the programs and their modules
# load neither Qt Network nor libical of their own accord.
# The window's sync module (tolvane_syncwindow.so) is what an account loads.
for program in "$build"/bin/tolvane "$build"/bin/dawnpost "$build"/bin/dawnpost_*.so; do
    if linked=$(ldd "$program" | grep -E 'libical|libQt6Network'); then
        fail "$(basename "$program") links no Qt Network and no libical" "$linked"
    else
        pass "$(basename "$program") links no Qt Network and no libical"
    fi
done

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

# bob is the window's dialog's, whose calendars no other step touches.
printf 'alice:secret\nbob:secret\n' >"$tmp/users"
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

finish
