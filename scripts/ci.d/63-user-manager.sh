#!/usr/bin/env bash
# The reminder under a real systemd user manager, run for a user of its own
# (nobody) in a private mount namespace: a tmpfs on /run/systemd makes the
# manager take the machine for one booted with systemd, and tmpfs copies of
# /run/user, the unit folders and /var/lib/systemd keep everything it and
# the package's scripts write to this stage. The cgroup folders it needs
# are delegated to the user in both trees.
#   a) the package's postinst, run while the manager runs: the timer is
#      active without a new logon;
#   b) Show opens the popup as a unit of its own: the reminder's service
#      ends, and the timer starts it again while the popup is open;
#   e) without an account the reminder's sync is skipped: no process;
#   f) with an account whose server is down the sync runs first, fails,
#      and the reminder still notifies;
#   c) systemctl --user mask --now stops the timer: it has no next elapse;
#   d) removal (prerm, the files gone, postrm) leaves no active timer and
#      no failed unit.
# A container's policy-rc.d, which forbids starting services, is left out
# here as a desktop has none. The container has no system manager, so the user managers that
# deb-systemd-invoke would list (user@UID.service) and reach (--machine
# UID@) come from a stand-in for systemctl that answers for this one.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
if [ "$(id -u)" = 0 ] && [ -z "${TOLVANE_USER_MANAGER_NS:-}" ]; then
    exec unshare -m --propagation private env TOLVANE_USER_MANAGER_NS=1 "$0" "$@"
fi
. "$root/scripts/lib.sh"
build=$test_build

suite=user-manager
make_scratch
if [ "$(id -u)" != 0 ]; then
    skip "a user manager for a user of its own" "needs root, to delegate cgroups and mount in a namespace"
    finish
fi
need_programs "$build" dawnpost
user=nobody
uid=$(id -u "$user")
chmod 755 "$tmp"
prefix="$tmp/prefix"
install_into "$build" "$prefix"

# --- the namespace's own folders ----------------------------------------------------
private_home
chown "$user" "$HOME"
overlay() { # folder: a tmpfs over it that starts as a copy of it
    local copy="$tmp/copy${1//\//-}"
    mkdir -p "$1" "$copy"
    cp -a "$1/." "$copy/" && mount -t tmpfs tmpfs "$1" && cp -a "$copy/." "$1/"
}
if mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && mkdir -p /run/user \
        && mount -t tmpfs -o mode=755 tmpfs /run/user && overlay /etc/systemd/user \
        && overlay /usr/lib/systemd/user && overlay /var/lib/systemd \
        && { [ ! -e /usr/sbin/policy-rc.d ] || mount --bind /bin/true /usr/sbin/policy-rc.d; }; then
    pass "a private /run/systemd, /run/user, unit and state folders"
else
    fail "a private /run/systemd, /run/user, unit and state folders" "$(mount | tail -n 5)"
    finish
fi
runtime=/run/user/$uid
mkdir -m 0700 "$runtime" && chown "$user" "$runtime"
# Only the manager goes into them, so they are empty once it has ended.
cgroups=()
for tree in systemd unified; do
    group=/sys/fs/cgroup/$tree/tolvane-user-manager-$$
    mkdir -p "$group" && chown -R "$user" "$group" && cgroups+=("$group")
done
release_cgroups() {
    local group
    for group in "${cgroups[@]}"; do find "$group" -depth -type d -exec rmdir {} + 2>/dev/null; done
}
trap 'cleanup; release_cgroups' EXIT

if ! start_xvfb 1024 768; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
chmod 644 "$XAUTHORITY"
# As the user, in its session.
as() {
    runuser -u "$user" -- env HOME="$HOME" XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" \
        DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" LANG=C.UTF-8 TZ=UTC PATH=/usr/bin:/bin "$@"
}
# The manager's environment is the desktop's, as a session imports it.
(
    for group in "${cgroups[@]}"; do echo "$BASHPID" >"$group/cgroup.procs"; done
    exec runuser -u "$user" -- env -i HOME="$HOME" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
        XAUTHORITY="$XAUTHORITY" LANG=C.UTF-8 TZ=UTC PATH=/usr/bin:/bin /lib/systemd/systemd --user
) >"$tmp/manager.log" 2>&1 &
manager=$!
pids+=("$manager")
running() { as systemctl --user is-system-running 2>/dev/null | grep -qE '^(running|degraded)$'; }
if within 30 running; then
    pass "a systemd user manager runs for $user"
else
    fail "a systemd user manager runs for $user" "$(log_tail "$tmp/manager.log")"
    finish
fi
# The notification server as the session has it, a unit of the manager.
if ! as systemctl --user start dunst.service >"$tmp/dunst.log" 2>&1 || ! within 20 as dunstctl is-paused >/dev/null 2>&1; then
    fail "dunst answers on the user's bus" "$(cat "$tmp/dunst.log"; as systemctl --user status dunst.service 2>&1)"
fi

# The stand-in for the system manager's part of systemctl.
mkdir -p "$tmp/shim"
cat >"$tmp/shim/systemctl" <<SHIM
#!/usr/bin/env bash
args=()
machine=""
while [ \$# -gt 0 ]; do
    case "\$1" in
    --machine) machine=\$2; shift 2; continue ;;
    --machine=*) machine=\${1#--machine=} ;;
    *) args+=("\$1") ;;
    esac
    shift
done
if [ "\${args[*]}" = "--no-legend --quiet list-units user@*" ]; then
    echo "user@$uid.service loaded active running User Manager for UID $uid"
    exit 0
fi
if [ "\$machine" = "$uid@" ]; then
    exec runuser -u $user -- env XDG_RUNTIME_DIR=$runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus \
        /bin/systemctl "\${args[@]}"
fi
exec /bin/systemctl "\${args[@]}"
SHIM
chmod 755 "$tmp/shim/systemctl"
maintainer() { # script, arguments
    PATH="$tmp/shim:$PATH" DPKG_MAINTSCRIPT_PACKAGE=tolvane DPKG_MAINTSCRIPT_NAME="$1" \
        sh "$root/data/debian/$1" "${@:2}" >>"$tmp/scripts.log" 2>&1
}

# --- tasks.txt: two marked ------------------------------------------------------------
{
    tasks_head
    task_entry 1 "Rent" Home 9 0 ""
    task_entry 2 "Gas" Home 9 0 ""
    alerts_head
    rule_entry 3 255 on
    tasks_end
} >"$HOME/tasks.txt"
chown "$user" "$HOME/tasks.txt"

# --- a) install while the manager runs ------------------------------------------------
units=/usr/lib/systemd/user
cp "$prefix/lib/systemd/user/dawnpost-remind.service" "$prefix/lib/systemd/user/dawnpost-remind.timer" \
    "$prefix/lib/systemd/user/tolvane-sync.service" "$units/"
# Every ten seconds here, for b); hourly as shipped.
mkdir -p /etc/systemd/user/dawnpost-remind.timer.d
printf '[Timer]\nOnCalendar=\nOnCalendar=*:*:0/10\nAccuracySec=1s\n' \
    >/etc/systemd/user/dawnpost-remind.timer.d/often.conf
if maintainer postinst configure && [ "$(as systemctl --user is-active dawnpost-remind.timer)" = active ]; then
    pass "a) postinst: the timer is active in the running user manager, without a new logon"
else
    fail "a) postinst: the timer is active in the running user manager, without a new logon" \
        "$(cat "$tmp/scripts.log"; as systemctl --user status dawnpost-remind.timer 2>&1)"
fi

# --- b) Show, and the timer goes on -------------------------------------------------------
started() { as systemctl --user show -p ExecMainStartTimestampMonotonic --value dawnpost-remind.service; }
displayed() { [ "$(as dunstctl count displayed 2>/dev/null)" -ge 1 ] 2>/dev/null; }
if within 30 displayed; then
    as dunstctl action 0
    if window=$(find_window '^Tolvane Alert!$' 30) && [ -n "$window" ]; then
        pass "b) Show on the notification opens the popup"
        if within 20 sh -c "[ \"\$(runuser -u $user -- env XDG_RUNTIME_DIR=$runtime systemctl --user is-active dawnpost-remind.service)\" != activating ]"; then
            first=$(started)
            popup_unit=$(as systemctl --user list-units --no-legend --plain 'dawnpost-popup-*' | awk '{ print $1 }')
            if [ -n "$popup_unit" ] && within 30 sh -c "[ \"\$(runuser -u $user -- env XDG_RUNTIME_DIR=$runtime systemctl --user show -p ExecMainStartTimestampMonotonic --value dawnpost-remind.service)\" != '$first' ]" \
                    && xdotool search --onlyvisible --name '^Tolvane Alert!$' >/dev/null; then
                pass "b) the service ends and the timer starts it again while the popup ($popup_unit) is open"
            else
                fail "b) the service ends and the timer starts it again while the popup is open" \
                    "popup unit '${popup_unit}'"$'\n'"$(as systemctl --user status dawnpost-remind.service 2>&1 | tail -n 5)"
            fi
        else
            fail "b) the service ends after Show" "$(as systemctl --user status dawnpost-remind.service 2>&1 | tail -n 8)"
        fi
        as systemctl --user stop 'dawnpost-popup-*' 2>/dev/null
    else
        fail "b) Show on the notification opens the popup" "$(as systemctl --user status dawnpost-remind.service 2>&1 | tail -n 8)"
    fi
else
    fail "b) the timer's run shows a notification" "$(as systemctl --user status dawnpost-remind.service 2>&1 | tail -n 8)"
fi

# --- e) no account: the sync is skipped ---------------------------------------------------
sync_show() { as systemctl --user show -p "$1" --value tolvane-sync.service; }
if [ "$(sync_show ConditionResult)" = no ] && [ "$(sync_show ConditionTimestampMonotonic)" != 0 ] \
        && [ "$(sync_show ExecMainStartTimestampMonotonic)" = 0 ]; then
    pass "e) without an account the reminder's sync is skipped, and nothing is started"
else
    fail "e) without an account the reminder's sync is skipped, and nothing is started" \
        "$(as systemctl --user show -p ConditionResult -p ConditionTimestampMonotonic \
               -p ExecMainStartTimestampMonotonic tolvane-sync.service)"
fi

# --- f) an account whose server is down --------------------------------------------------
# The reminder alone, started by hand; nothing listens at the port.
as systemctl --user stop dawnpost-remind.timer
within 30 sh -c "[ \"\$(runuser -u $user -- env XDG_RUNTIME_DIR=$runtime systemctl --user is-active dawnpost-remind.service)\" != activating ]"
as dunstctl close-all
as mkdir -p "$HOME/.config/tolvane"
as sh -c "umask 077; printf '[Server]\nUrl=http://127.0.0.1:9/\n' >'$HOME/.config/tolvane/sync.conf'"
{
    tasks_head
    task_entry 1 "Rent" Home 9 0 ""
    task_entry 2 "Gas" Home 9 0 ""
    task_entry 1 "Call the bank" Home 10 0 ""
    alerts_head
    rule_entry 3 255 on
    tasks_end
} >"$HOME/tasks.txt"
as systemctl --user start --no-block dawnpost-remind.service
if within 30 displayed && [ "$(sync_show Result)" = exit-code ] && [ "$(sync_show ExecMainStatus)" = 1 ]; then
    sync_end=$(sync_show ExecMainExitTimestampMonotonic)
    remind_start=$(as systemctl --user show -p ExecMainStartTimestampMonotonic --value dawnpost-remind.service)
    if [ "$sync_end" -gt 0 ] && [ "$remind_start" -ge "$sync_end" ]; then
        pass "f) with an account the sync runs first, fails (status 1), and the reminder still notifies"
    else
        fail "f) the sync ends before the reminder starts" "sync ended at $sync_end, the reminder started at $remind_start"
    fi
else
    fail "f) with an account the sync runs first, fails (status 1), and the reminder still notifies" \
        "$(as systemctl --user status tolvane-sync.service dawnpost-remind.service 2>&1 | tail -n 20)"
fi
as dunstctl close-all
within 30 sh -c "[ \"\$(runuser -u $user -- env XDG_RUNTIME_DIR=$runtime systemctl --user is-active dawnpost-remind.service)\" != activating ]"
rm -f "$HOME/.config/tolvane/sync.conf"
as systemctl --user reset-failed tolvane-sync.service
as systemctl --user start dawnpost-remind.timer

# --- c) mask --now -----------------------------------------------------------------------------
if as systemctl --user mask --now dawnpost-remind.timer >>"$tmp/scripts.log" 2>&1 \
        && [ "$(as systemctl --user is-active dawnpost-remind.timer)" != active ] \
        && [ "$(as systemctl --user is-enabled dawnpost-remind.timer)" = masked ] \
        && ! as systemctl --user list-timers --all --no-legend | awk '/dawnpost-remind/ && $1 != "-"' | grep -q .; then
    pass "c) systemctl --user mask --now stops the timer"
else
    fail "c) systemctl --user mask --now stops the timer" \
        "$(tail -n 5 "$tmp/scripts.log"; as systemctl --user is-active dawnpost-remind.timer; as systemctl --user is-enabled dawnpost-remind.timer; as systemctl --user list-timers --no-legend)"
fi
as systemctl --user unmask dawnpost-remind.timer >>"$tmp/scripts.log" 2>&1
as systemctl --user start dawnpost-remind.timer >>"$tmp/scripts.log" 2>&1

# --- d) removal -----------------------------------------------------------------------------
if [ "$(as systemctl --user is-active dawnpost-remind.timer)" = active ] && maintainer prerm remove \
        && rm -f "$units/dawnpost-remind.service" "$units/dawnpost-remind.timer" "$units/tolvane-sync.service" \
        && maintainer postrm remove \
        && [ "$(as systemctl --user is-active dawnpost-remind.timer)" != active ] \
        && [ -z "$(as systemctl --user list-units --failed --no-legend)" ]; then
    pass "d) removal leaves no active timer and no failed unit"
else
    fail "d) removal leaves no active timer and no failed unit" \
        "$(cat "$tmp/scripts.log"; as systemctl --user list-units --failed --no-legend; as systemctl --user status dawnpost-remind.timer 2>&1)"
fi

as systemctl --user exit >/dev/null 2>&1
reap "$manager" 20
finish
