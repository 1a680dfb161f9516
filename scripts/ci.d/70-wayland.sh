#!/usr/bin/env bash
# shellcheck disable=SC2317  # helpers that run through trap, within and reap
# End-to-end test of the installed programs as native Wayland clients: Xvfb
# hosts a nested weston (its X11 backend, the only one here with a keyboard
# and a pointer), and the programs run with QT_QPA_PLATFORM=wayland and no
# DISPLAY. Keys typed into weston's X window reach the focused client. The
# programs start through the Exec lines of their installed desktop entries,
# from a directory other than the temporary home, so they meet in
# ~/tasks.txt. A Wayland client sees no window positions; windows are
# followed through the programs' protocol trace (WAYLAND_DEBUG) and through
# screenshots of weston's window:
#   a) tolvane: an xdg_toplevel titled "Tolvane", whose app id names the
#      installed launcher, and that stays up;
#   b) tolvane: Tasks > New Task... from the keyboard, a typed title and Ok
#      write the task into ~/tasks.txt; Help > About is a dialog transient
#      for the main window; Tasks > Exit ends it with status 0;
#   c) dawnpost with a marked task: the popup "Tolvane Alert!", two thirds
#      of the output and borderless on screen; Exit ends it with status 0;
#   d) dawnpost, Show all...: the popup goes, the main window comes, and
#      Tasks > Exit ends the process with status 0;
#   e) dawnpost with a marked task and a WAYLAND_DISPLAY that no compositor
#      listens on: one line that names it, and status 1.
# No run may crash: no death by a signal, no protocol error, no abort in
# its log. Every step is bounded by a timeout.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=${TOLVANE_BUILD_DIR:-$root/build}

# weston's output; two thirds of 1200 x 900 is a whole number of pixels:
# 800 x 600. The X screen is taller, so that the pointer can start outside
# weston's window.
screen_w=1200
screen_h=900
# weston's background; the screenshots look for anything else.
background=204060

suite=wayland
make_scratch
# weston's lines carry a time stamp; the programs' are what matter.
log_tail() { [ -s "$1" ] && grep -v '^\[ *[0-9.]*\] ' "$1" | tail -n 20; }

# --- installation ---------------------------------------------------------
for program in tolvane dawnpost; do
    if [ ! -x "$build/bin/$program" ]; then
        fail "$program is built" "no $build/bin/$program"
        finish
    fi
done
for tool in /usr/bin/weston /usr/bin/Xvfb /usr/bin/xdotool /usr/bin/import /usr/bin/convert; do
    [ -x "$tool" ] || { fail "installed: $tool"; finish; }
done
qt_plugins=$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit 2>/dev/null)
[ -n "$qt_plugins" ] || { fail "installed: Qt's Wayland platform plugin"; finish; }
prefix="$tmp/prefix"
if out=$(timeout 120 cmake --install "$build" --prefix "$prefix" 2>&1); then
    pass "cmake --install into a temporary prefix"
else
    fail "cmake --install into a temporary prefix" "$out"
    finish
fi
launcher="$prefix/share/applications/org.tolvane.Tolvane.desktop"
autostart="$prefix/etc/xdg/autostart/org.tolvane.Dawnpost.desktop"
for f in "$launcher" "$autostart"; do
    [ -e "$f" ] || { fail "installed files" "missing $f"; finish; }
done
exec_of() { sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$1" | head -n1; }
tolvane_exec=$(exec_of "$launcher")
dawnpost_exec=$(exec_of "$autostart")

# --- a private home, X server and compositor --------------------------------
export HOME="$tmp/home"
export XDG_RUNTIME_DIR="$tmp/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export PATH="$prefix/bin:$PATH"
export XDG_DATA_DIRS="$prefix/share:/usr/local/share:/usr/share"
export TZ=UTC
# The checks look for the English titles, whatever the caller's language.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
unset QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY WAYLAND_SOCKET
mkdir -p "$HOME" "$tmp/elsewhere"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

cookie=$(mcookie)
touch "$tmp/server.auth" "$tmp/client.auth"
xauth -q -f "$tmp/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 "${screen_w}x$((screen_h + 40))x24" -nolisten tcp \
    -auth "$tmp/server.auth" 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
if ! within 20 test -s "$tmp/display"; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
DISPLAY=":$(tr -dc 0-9 <"$tmp/display")"
export DISPLAY
export XAUTHORITY="$tmp/client.auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
xdotool mousemove $((screen_w / 2)) $((screen_h + 20))

# No panel, lock screen or animations to wait for or to find in a
# screenshot, and no on-screen keyboard over the text fields.
cat >"$tmp/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
EOF
socket="tolvane-$$"
# The desktop shell, a client of weston's, says in its protocol trace when
# it is ready.
WAYLAND_DEBUG=client weston --backend=x11-backend.so --use-pixman --socket="$socket" \
    --config="$tmp/weston.ini" --width="$screen_w" --height="$screen_h" >"$tmp/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
weston_window() { output=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n1) && [ -n "$output" ]; }
pixel() { # x y: the colour there in the weston window, as rrggbb
    timeout 10 import -window "$output" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr A-F a-f
}
shell_ready() { grep -q 'weston_desktop_shell@[0-9]*\.desktop_ready()' "$tmp/weston.log"; }
# weston may draw its cursor at 0,0 before it learns where the pointer is;
# the corner opposite is looked at, and that one is blanked in screenshots.
corner_x=$((screen_w - 6))
painted() { [ "$(pixel "$corner_x" 5)" = "$background" ]; }
output=""
if ! within 20 weston_window; then
    fail "weston opens its window in Xvfb" "$(log_tail "$tmp/weston.log")"
    finish
elif ! within 20 test -S "$XDG_RUNTIME_DIR/$socket"; then
    fail "weston listens on $XDG_RUNTIME_DIR/$socket" "$(log_tail "$tmp/weston.log")"
    finish
elif ! within 20 shell_ready; then
    fail "weston's desktop shell starts" "$(log_tail "$tmp/weston.log")"
    finish
fi
# weston learns of the pointer only as it enters the window, and draws it;
# it comes to rest in the middle of the output, where any 800 x 600 window
# covers it, away from the pixels looked at.
xdotool mousemove --window "$output" $((screen_w / 2)) $((screen_h / 2))
if ! within 10 painted; then
    fail "weston's desktop shell paints the background" "colour at $corner_x,5: $(pixel "$corner_x" 5)"$'\n'"$(log_tail "$tmp/weston.log")"
    finish
fi
pass "weston on $DISPLAY, Wayland socket $socket"
# Keys go to the weston window once it has the X focus.
xdotool click 1
xdotool windowfocus --sync "$output" 2>/dev/null

# Starts an installed entry's Exec line as a Wayland client in the
# background, from another directory; sets $pid. sh execs the program, so
# $pid is the program. The log holds its protocol trace.
start_entry() { # Exec line, log
    (cd "$tmp/elsewhere" && eval "exec env -u DISPLAY -u XAUTHORITY WAYLAND_DISPLAY=\"\$socket\" \
        QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client $1") >"$2" 2>&1 &
    pid=$!
    pids+=("$pid")
}
# The protocol id of the newest toplevel with that title, if it was made.
toplevel_id() { # log, title
    grep -F -- "xdg_toplevel@" "$1" | grep -F -- ".set_title(\"$2\")" | tail -n1 |
        sed -n 's/.*xdg_toplevel@\([0-9]*\)\.set_title.*/\1/p'
}
titled() { [ -n "$(toplevel_id "$1" "$2")" ]; }
# The toplevel with that title was made and has since been destroyed.
untitled() { # log, title
    local id
    id=$(toplevel_id "$1" "$2")
    [ -n "$id" ] && awk -v made="xdg_toplevel@$id.set_title(\"$2\")" -v ended="-> xdg_toplevel@$id.destroy()" \
        'index($0, made) { seen = 1; next } seen && index($0, ended) { found = 1 } END { exit !found }' "$1"
}
# The app id of the newest toplevel with that title: compositors find the
# window's desktop entry, and so its icon and name, by it.
app_id() { # log, title
    local id
    id=$(toplevel_id "$1" "$2")
    [ -n "$id" ] && grep -o -- "-> xdg_toplevel@$id\.set_app_id(\"[^\"]*\")" "$1" | tail -n1 |
        sed 's/.*set_app_id("\(.*\)")/\1/'
}
launcher_id=$(basename "$launcher" .desktop)
# The newest toplevel with the child's title was made transient for (given
# as parent) the newest one with the parent's title.
transient_for() { # log, child title, parent title
    local parent
    parent=$(toplevel_id "$1" "$3")
    [ -n "$parent" ] && awk -v title=".set_title(\"$2\")" -v parent="xdg_toplevel@$parent" '
        function self(r) { r = $0; sub(/.*-> /, "", r); sub(/\..*/, "", r); return r }
        /\.get_toplevel\(new id / { s = $0; sub(/.*new id /, "", s); sub(/\).*/, "", s); given[s] = "" }
        /-> xdg_toplevel@[0-9]+\.set_parent\(/ { s = $0; sub(/.*set_parent\(/, "", s); sub(/\).*/, "", s); given[self()] = s }
        index($0, title) && /-> xdg_toplevel@/ { found = (given[self()] == parent) }
        END { exit !found }' "$1"
}
# Keyboard focus comes as wl_keyboard.enter; a key sent before it is lost.
entered() { grep -c 'wl_keyboard@[0-9]*\.enter(' "$1"; }
focused_again() { [ "$(entered "$1")" -gt "$2" ]; }
keys() { xdotool key --clearmodifiers "$@"; }
# A menu opens as an xdg_popup that takes the keyboard; the keys within it
# wait for that, and a moment more for it to be mapped.
popups() { grep -c -- '-> xdg_surface@[0-9]*\.get_popup(' "$1"; }
more_popups() { [ "$(popups "$1")" -gt "$2" ]; }
menu() { # log, access key of the menu, then keys within it
    local log=$1 before attempt
    # An Alt press that lands while weston still moves the focus is lost:
    # try again until the menu is there.
    for attempt in 1 2 3; do
        before=$(popups "$log")
        keys "alt+$2"
        within 4 more_popups "$log" "$before" && break
    done
    sleep 0.3
    shift 2
    keys "$@"
}
# A run that crashed: death by a signal, a protocol error, or an abort.
crashed() { # status, log
    (($1 > 128 && $1 != 124)) || grep -qE 'wl_display@1\.error\(|Segmentation fault|Aborted|core dumped|terminate called|Wayland connection broke|QFATAL' "$2"
}
check_clean() { # what, status, log
    if crashed "$2" "$3"; then
        fail "$1: no crash" "exit status $2"$'\n'"$(grep -E 'error\(|fault|Abort|broke|terminate' "$3" | head -n 5)"$'\n'"$(log_tail "$3")"
    else
        pass "$1: no crash (status $2)"
    fi
}
# Where the screen shows anything but weston's background: "w h x y" of
# the box around it.
drawn_box() {
    timeout 20 import -window "$output" "$tmp/shot.png" 2>/dev/null || return 1
    convert "$tmp/shot.png" -fill "#$background" -draw 'rectangle 0,0 31,31' \
        -bordercolor "#$background" -border 1 -fuzz 1% -format '%@\n' info: 2>/dev/null |
        sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/p' |
        { read -r w h x y && echo "$w $h $((x - 1)) $((y - 1))"; }
}

want_w=$((screen_w * 2 / 3)) want_h=$((screen_h * 2 / 3))
box=""
shown() { box=$(drawn_box) && read -r w h _ _ <<<"$box" && ((w == want_w && h == want_h)); }

# tasks.txt as the programs write it: CR LF lines.
write_tasks() { # title, popup flag of the one rule (on/off)
    local d m y
    read -r d m y < <(date +'%-d %-m %Y')
    printf '%s\r\n' "; Tolvane" "; ----------" "; Tasks and settings" "; DO NOT MODIFY THIS FILE" "" \
        "[Tasks]" "" "ttl=$1" "for=Wayland" "day=$d" "mon=$m" "yea=$y" "hou=23" "min=0" "sec=0" \
        "des=Due today" "act=addtask" "" "[Alerts]" "" "val=3" "unt=d" "clr=255" "alr=$2" \
        "act=addalert" "" "" >"$HOME/tasks.txt"
}

# --- a) and b) tolvane ---------------------------------------------------------
write_tasks "Quiet task" off
title="Renew the lease $$"
log="$tmp/tolvane.log"
start_entry "$tolvane_exec" "$log"
if within 20 titled "$log" Tolvane && within 10 focused_again "$log" 0; then
    pass "a) tolvane maps a toplevel titled \"Tolvane\" and takes the keyboard"
    got=$(app_id "$log" Tolvane)
    if [ "$got" = "$launcher_id" ]; then
        pass "a) its app id $got names the installed launcher"
    else
        fail "a) its app id names the installed launcher" "app id \"$got\", want \"$launcher_id\""
    fi
    sleep 3
    if alive "$pid"; then
        pass "a) tolvane stays up"
    else
        fail "a) tolvane stays up" "$(log_tail "$log")"
    fi
    seen=$(entered "$log")
    menu "$log" t n
    if within 10 titled "$log" "New / Edit task" && within 10 focused_again "$log" "$seen"; then
        pass "b) Tasks > New Task... opens the task editor from the keyboard"
        if transient_for "$log" "New / Edit task" Tolvane; then
            pass "b) the task editor is transient for the main window"
        else
            fail "b) the task editor is transient for the main window" "$(grep -E 'get_toplevel|set_parent|set_title' "$log")"
        fi
        seen=$(entered "$log")
        xdotool type --delay 30 "$title"
        keys alt+o
        if within 10 grep -q "^ttl=$title"$'\r'"\?$" "$HOME/tasks.txt"; then
            pass "b) Ok writes \"ttl=$title\" into ~/tasks.txt"
        else
            fail "b) Ok writes \"ttl=$title\" into ~/tasks.txt" "$(cat "$HOME/tasks.txt" 2>&1)"
        fi
        if grep -q '^ttl=Quiet task' "$HOME/tasks.txt"; then
            pass "b) the task already in ~/tasks.txt is kept"
        else
            fail "b) the task already in ~/tasks.txt is kept" "$(cat "$HOME/tasks.txt")"
        fi
        within 5 untitled "$log" "New / Edit task" || fail "b) Ok closes the task editor" "$(log_tail "$log")"
    else
        fail "b) Tasks > New Task... opens the task editor from the keyboard" "$(log_tail "$log")"
    fi
    within 5 focused_again "$log" "$seen"
    seen=$(entered "$log")
    menu "$log" h a
    if within 10 titled "$log" "About..." && within 10 focused_again "$log" "$seen"; then
        if transient_for "$log" "About..." Tolvane; then
            pass "b) Help > About is transient for the main window"
        else
            fail "b) Help > About is transient for the main window" "$(grep -E 'get_toplevel|set_parent|set_title' "$log")"
        fi
        seen=$(entered "$log")
        keys Return
        within 5 untitled "$log" "About..." || fail "b) Return closes the About box" "$(log_tail "$log")"
        within 5 focused_again "$log" "$seen"
    else
        fail "b) Help > About opens from the keyboard" "$(log_tail "$log")"
    fi
    # Exit is the last item of Tasks: up from the first.
    menu "$log" t Up Return
    reap "$pid" 10
    rc=$?
    if [ "$rc" -eq 0 ]; then
        pass "b) Tasks > Exit ends tolvane with status 0"
    else
        fail "b) Tasks > Exit ends tolvane with status 0" "exit status $rc"$'\n'"$(log_tail "$log")"
    fi
    check_clean "a) and b) tolvane" "$rc" "$log"
else
    fail "a) tolvane maps a toplevel titled \"Tolvane\" and takes the keyboard" "$(log_tail "$log")"
    kill "$pid" 2>/dev/null
fi

# --- c) a marked task: the popup, ended by its Exit button -----------------------
write_tasks "Marked task" on
log="$tmp/dawnpost-c.log"
start_entry "$dawnpost_exec" "$log"
if within 20 titled "$log" "Tolvane Alert!" && within 10 focused_again "$log" 0; then
    pass "c) dawnpost maps a toplevel titled \"Tolvane Alert!\""
    # Painted once the buffer is up; a decorated window would be larger.
    if within 10 shown; then
        read -r w h x y <<<"$box"
        pass "c) the popup shows ${w}x${h} on screen: two thirds of the output, borderless"
        # xdg-shell has no way for a client to place its window; the
        # compositor chose this spot.
        skip "c) the popup is centred" "a Wayland client cannot place its window; weston put it at $x,$y"
    else
        fail "c) the popup shows ${want_w}x${want_h} on screen, borderless" \
            "drawn: ${box:-nothing but the background}; colour at $corner_x,5: $(pixel "$corner_x" 5)"
    fi
    keys alt+e
    reap "$pid" 10
    rc=$?
    if [ "$rc" -eq 0 ]; then
        pass "c) Exit ends dawnpost with status 0"
    else
        fail "c) Exit ends dawnpost with status 0" "exit status $rc"$'\n'"$(log_tail "$log")"
    fi
    check_clean "c) dawnpost" "$rc" "$log"
else
    fail "c) dawnpost maps a toplevel titled \"Tolvane Alert!\"" "$(log_tail "$log")"
    kill "$pid" 2>/dev/null
fi

# --- d) Show all... -------------------------------------------------------------
log="$tmp/dawnpost-d.log"
start_entry "$dawnpost_exec" "$log"
if within 20 titled "$log" "Tolvane Alert!" && within 10 focused_again "$log" 0; then
    seen=$(entered "$log")
    keys alt+s
    if within 15 titled "$log" Tolvane && within 5 untitled "$log" "Tolvane Alert!"; then
        pass "d) Show all... closes the popup and opens the main window"
        within 10 focused_again "$log" "$seen"
        menu "$log" t Up Return
        reap "$pid" 10
        rc=$?
        if [ "$rc" -eq 0 ]; then
            pass "d) Tasks > Exit ends dawnpost with status 0"
        else
            fail "d) Tasks > Exit ends dawnpost with status 0" "exit status $rc"$'\n'"$(log_tail "$log")"
        fi
        check_clean "d) dawnpost" "$rc" "$log"
    else
        fail "d) Show all... closes the popup and opens the main window" "$(log_tail "$log")"
    fi
else
    fail "d) dawnpost maps a toplevel titled \"Tolvane Alert!\"" "$(log_tail "$log")"
fi
kill "$pid" 2>/dev/null

# --- e) a WAYLAND_DISPLAY that no compositor listens on ------------------
write_tasks "Marked task" on
log="$tmp/dawnpost-e.log"
(cd "$tmp/elsewhere" && eval "exec env -u DISPLAY -u XAUTHORITY WAYLAND_DISPLAY=tolvane-gone \
    QT_QPA_PLATFORM=wayland $dawnpost_exec") >"$log" 2>&1 &
pid=$!
pids+=("$pid")
reap "$pid" 15
rc=$?
said=$(cat "$log")
if [ "$rc" -eq 1 ] && [ "$(wc -l <"$log")" -eq 1 ] \
        && [[ "$said" == "dawnpost: cannot open a window: "*"Wayland display tolvane-gone"* ]]; then
    pass "e) dawnpost, a task marked, on a socket of no compositor: $said"
else
    fail "e) dawnpost, a task marked, on a socket of no compositor: one line naming it, status 1" \
        "exit status $rc"$'\n'"$(head -c 600 "$log")"
fi

if alive "$weston_pid"; then
    pass "weston is still up"
else
    fail "weston is still up" "$(log_tail "$tmp/weston.log")"
fi
finish
