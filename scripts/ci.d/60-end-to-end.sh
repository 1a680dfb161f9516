#!/usr/bin/env bash
# shellcheck disable=SC2317  # helpers that run through within and reap
# End-to-end test of the installed programs in a real X session: installs the
# build into a temporary prefix, starts Xvfb, and runs tolvane and dawnpost
# through the Exec lines of their installed desktop entries, from a directory
# other than the temporary home, so they must meet in ~/tasks.txt.
#   a) dawnpost with nothing marked: exits 0 at once, maps no window, and
#      writes the page al.html in $XDG_RUNTIME_DIR;
#   b) dawnpost with a marked task: a borderless popup of two thirds of the
#      screen, centred; its Exit button ends the process;
#   c) dawnpost, Show all...: the popup goes, the main window comes;
#   d) tolvane: a window titled "Tolvane"; Tasks > New Task... from the
#      keyboard, a typed title and Ok write the task into ~/tasks.txt; no
#      alert page is written;
#   e) Qt's own options reach Qt: -display names the X server when DISPLAY
#      is not set;
#   f) ~/tasks.txt a pipe: dawnpost ends at once with a message and no
#      window, tolvane opens all the same;
#   g) another program writes ~/tasks.txt while the task editor is open:
#      Ok keeps that program's task and adds the new one;
#   h) tolvane by keyboard alone: the arrows select the third task, Enter
#      edits it and Enter on Ok saves it, Delete deletes it, Ctrl+Z puts it
#      back; the file's bytes are checked after each step; Colors & Alerts
#      is a fixed-size dialog transient for the main window, asking for no
#      minimise or maximise button; Ctrl+Q ends it;
#   i) Delete while another program has truncated ~/tasks.txt and pauses
#      before writing it again: the save waits, and the file ends with that
#      program's tasks less the one deleted;
#   j) ~/tasks.txt emptied while the window is idle: one question, nothing
#      written until it is answered; Enter (Write My List Back) writes the
#      list back;
#   k) two tolvane processes change different rules in Colors & Alerts:
#      the file keeps both changes;
#   l) a program replaces ~/tasks.txt ten times a second: the window still
#      follows it, showing within 2 seconds what that program wrote.
#   n) Delete meets ~/tasks.txt just emptied and asks; while the question
#      is open another program writes the file back whole with five more
#      tasks: Enter (Write My List Back) keeps those five;
#   o) Delete while another program holds ~/tasks.txt open for writing:
#      refused and said so; Ctrl+Q then asks, and Enter (Stay) keeps the
#      window; once the program lets go the deletion is saved by itself,
#      and Ctrl+Q ends at once;
#   m) LANG=de_DE.UTF-8: tolvane's Tasks menu opens by its German access
#      key and its New Task... item opens the German task editor; the popup
#      has its German title.
# Before those, without any display: --help and --version of both programs,
# and the one-line refusal (status 1) when a window would be needed, also
# when DISPLAY names no server.
# Every step is bounded by a timeout.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build

# Two thirds of 1200 x 900 is a whole number of pixels: 800 x 600 at 200, 150.
screen_w=1200
screen_h=900

suite=end-to-end
make_scratch
# Tasks > New Task... by its access keys in the main window $1; prints the
# task editor's window id, or nothing when it does not open.
new_task_from_keyboard() {
    xdotool windowfocus "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    xdotool key n
    find_window '^New / Edit task$' 10
}
# The check $1 passes when the map log $2 (of watch_maps) shows no window.
expect_no_window() {
    if grep -q MapNotify "$2"; then
        fail "$1" "$(grep -A3 MapNotify "$2" | head -n 12)"
    else
        pass "$1"
    fi
}
# The check $1 passes when the program $pid ends with status 0 within 10
# seconds; its log is $2.
expect_exit() {
    reap "$pid" 10
    local rc=$?
    if [ "$rc" -eq 0 ]; then
        pass "$1"
    else
        fail "$1" "exit status $rc"$'\n'"$(log_tail "$2")"
    fi
}

# --- installation ---------------------------------------------------------
need_programs "$build" tolvane dawnpost
prefix="$tmp/prefix"
install_into "$build" "$prefix"
launcher="$prefix/share/applications/org.tolvane.Tolvane.desktop"
autostart="$prefix/etc/xdg/autostart/org.tolvane.Dawnpost.desktop"
for f in "$launcher" "$autostart" "$prefix/bin/tolvane" "$prefix/bin/dawnpost"; do
    [ -e "$f" ] || { fail "installed files" "missing $f"; finish; }
done
tolvane_exec=$(exec_of "$launcher")
dawnpost_exec=$(exec_of "$autostart")
# Docks match a window's X11 class against the launcher's StartupWMClass.
launcher_class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
# The instance and class of window $1, as xprop prints them.
wm_class() { xprop -id "$1" WM_CLASS 2>&1 | sed -n 's/^WM_CLASS(STRING) = //p'; }

# --- a private home and session --------------------------------------------
private_home
export PATH="$prefix/bin:$PATH"
# The temporary prefix's icons, as /usr/share's are for the package.
export XDG_DATA_DIRS="$prefix/share:/usr/local/share:/usr/share"
mkdir -p "$tmp/elsewhere"
page="$XDG_RUNTIME_DIR/al.html"

if ! start_xvfb "$screen_w" "$screen_h"; then
    fail "Xvfb starts" "$(log_tail "$tmp/xvfb.log")"
    finish
fi
if timeout 10 xdpyinfo >/dev/null 2>&1; then
    pass "Xvfb on display $DISPLAY"
else
    fail "Xvfb on display $DISPLAY" "$(log_tail "$tmp/xvfb.log")"
    finish
fi

# Starts an installed entry's Exec line from another directory, in the
# background; sets $pid. sh execs the program, so $pid is the program.
start_entry() {
    local line=$1 log=$2
    (cd "$tmp/elsewhere" && eval "exec $line") >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
hidden() { ! visible "$1"; }
# Records the top-level windows mapped from now on.
watch_maps() {
    stdbuf -oL xev -root -event substructure >"$1" 2>&1 &
    watcher=$!
    pids+=("$watcher")
    sleep 0.3
}
stop_watch() { kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null; }

# One task due today and one rule, 3 days or less, red.
write_tasks() { # title, popup flag of the rule (on/off)
    {
        tasks_head
        task_entry 0 "$1" End-to-end 23 0 "Due today"
        alerts_head
        rule_entry 3 255 "$2"
        tasks_end
    } >"$HOME/tasks.txt"
}

# --- the command line, without a display ------------------------------------
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "$@"; }
# Runs a program in the home directory with no display; sets $rc, $out and $err.
run_bare() {
    (cd "$HOME" && bare timeout 15 "$@") >"$tmp/bare.out" 2>"$tmp/bare.err"
    rc=$?
    out=$(cat "$tmp/bare.out")
    err=$(cat "$tmp/bare.err")
}
said() { printf 'exit status %s\nstdout: %s\nstderr: %s' "$rc" "$(head -c 400 <<<"$out")" "$(head -c 400 <<<"$err")"; }
for program in tolvane dawnpost; do
    run_bare "$prefix/bin/$program" --help
    if [ "$rc" -eq 0 ] && [ "$(head -n1 <<<"$out")" = "Usage: $program [options]" ] \
            && grep -q -- '--version' <<<"$out" && [ -z "$err" ]; then
        pass "$program --help without a display"
    else
        fail "$program --help without a display" "$(said)"
    fi
    run_bare "$prefix/bin/$program" --version
    if [ "$rc" -eq 0 ] && [[ "$out" =~ ^$program\ [0-9]+\.[0-9][0-9]$ ]] && [ -z "$err" ]; then
        pass "$program --version without a display: $out"
    else
        fail "$program --version without a display" "$(said)"
    fi
done
# A refusal is one line that names the missing display, and status 1, not
# Qt's abort (134).
refused() {
    [ "$rc" -eq 1 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" -eq 1 ] \
        && [[ "$err" == "$1: cannot open a window: "*DISPLAY* ]]
}
run_bare "$prefix/bin/tolvane"
if refused tolvane; then pass "tolvane without a display: $err"; else fail "tolvane without a display" "$(said)"; fi
# A DISPLAY that names no server shows only when Qt connects to it.
run_bare env DISPLAY=:31999 "$prefix/bin/tolvane"
if [ "$rc" -eq 1 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" -eq 1 ] \
        && [[ "$err" == "tolvane: cannot open a window: "*:31999* ]]; then
    pass "tolvane with a DISPLAY of no server: $err"
else
    fail "tolvane with a DISPLAY of no server" "$(said)"
fi
write_tasks "Marked task" on
run_bare "$prefix/bin/dawnpost"
if refused dawnpost; then
    pass "dawnpost, a task marked, without a display: $err"
else
    fail "dawnpost, a task marked, without a display" "$(said)"
fi
write_tasks "Quiet task" off
run_bare "$prefix/bin/dawnpost"
if [ "$rc" -eq 0 ] && [ -z "$out$err" ]; then
    pass "dawnpost, nothing marked, without a display: silent, status 0"
else
    fail "dawnpost, nothing marked, without a display: silent, status 0" "$(said)"
fi

# --- a) nothing marked -------------------------------------------------------
write_tasks "Quiet task" off
printf 'stale page\r\n' >"$page"
watch_maps "$tmp/maps-a.log"
started=$SECONDS
start_entry "$dawnpost_exec" "$tmp/dawnpost-a.log"
reap "$pid" 15
rc=$?
took=$((SECONDS - started))
sleep 0.3
stop_watch
if [ "$rc" -eq 0 ] && [ "$took" -le 10 ]; then
    pass "a) dawnpost with nothing marked exits 0 at once (${took}s)"
else
    fail "a) dawnpost with nothing marked exits 0 at once" "exit status $rc after ${took}s"$'\n'"$(log_tail "$tmp/dawnpost-a.log")"
fi
expect_no_window "a) no window appears" "$tmp/maps-a.log"
if grep -q '<head><title>Alerts</title></head>' "$page" 2>/dev/null && grep -q '</body></html>' "$page" \
        && ! grep -q '<table' "$page"; then
    pass "a) al.html written anew in \$XDG_RUNTIME_DIR, listing nothing"
else
    fail "a) al.html written anew in \$XDG_RUNTIME_DIR, listing nothing" "$(head -c 600 "$page" 2>&1)"
fi

# --- b) a marked task: the popup, ended by its Exit button ---------------------
write_tasks "Marked task" on
watch_maps "$tmp/maps-b.log"
start_entry "$dawnpost_exec" "$tmp/dawnpost-b.log"
popup=$(find_window '^Tolvane Alert!$' 20)
stop_watch
if [ -n "$popup" ]; then
    pass "b) the popup appears"
    if grep -q '<table' "$page" && grep -q 'Marked task' "$page"; then
        pass "b) al.html lists the marked task"
    else
        fail "b) al.html lists the marked task" "$(head -c 600 "$page")"
    fi
    grep -q MapNotify "$tmp/maps-b.log" || fail "b) the window watch sees the popup mapped" "$(head -n 20 "$tmp/maps-b.log")"
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    want_w=$((screen_w * 2 / 3)) want_h=$((screen_h * 2 / 3))
    want_x=$(((screen_w - want_w) / 2)) want_y=$(((screen_h - want_h) / 2))
    near() { local d=$(($1 - $2)); ((d >= -2 && d <= 2)); }
    if near "$WIDTH" "$want_w" && near "$HEIGHT" "$want_h" && near "$X" "$want_x" && near "$Y" "$want_y"; then
        pass "b) popup is ${WIDTH}x${HEIGHT} at $X,$Y: two thirds of the screen, centred"
    else
        fail "b) popup is two thirds of the screen, centred" \
            "got ${WIDTH}x${HEIGHT} at $X,$Y, want ${want_w}x${want_h} at $want_x,$want_y"
    fi
    # No decorations asked of a window manager: _MOTIF_WM_HINTS flags bit 1
    # (decorations given) with decorations 0.
    hints=$(xprop -id "$popup" _MOTIF_WM_HINTS 2>&1)
    read -r flags decorations < <(sed -n 's/.*= *\(0x[0-9a-f]*\), *0x[0-9a-f]*, *\(0x[0-9a-f]*\).*/\1 \2/p' <<<"$hints")
    if [ -n "${flags:-}" ] && (((flags & 2) != 0 && decorations == 0)); then
        pass "b) popup is borderless"
    else
        fail "b) popup is borderless" "$hints"
    fi
    # The autostart entry names no class: the program's own stays.
    class=$(wm_class "$popup")
    if [ "$class" = '"dawnpost", "dawnpost"' ]; then
        pass "b) popup has the class of dawnpost"
    else
        fail "b) popup has the class of dawnpost" "WM_CLASS $class"
    fi
    # cmdExit is the button in the window's top-left corner.
    xdotool mousemove --window "$popup" 30 8 click 1
    expect_exit "b) Exit ends dawnpost" "$tmp/dawnpost-b.log"
else
    fail "b) the popup appears" "$(log_tail "$tmp/dawnpost-b.log")"$'\n'"$(xwininfo -root -tree 2>&1 | head -n 20)"
    kill "$pid" 2>/dev/null
fi

# Exit in the main window: Tasks, then up from the first item to the last.
menu_exit() {
    xdotool windowfocus "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    xdotool key Up Return
}

# --- c) Show all... -------------------------------------------------------------
start_entry "$dawnpost_exec" "$tmp/dawnpost-c.log"
popup=$(find_window '^Tolvane Alert!$' 20)
if [ -n "$popup" ]; then
    # cmdShowAll stands right of cmdExit, 80 pixels from the left.
    xdotool mousemove --window "$popup" 110 8 click 1
    main=$(find_window '^Tolvane$' 15)
    if [ -n "$main" ] && within 5 hidden '^Tolvane Alert!$'; then
        pass "c) Show all... hides the popup and shows the main window"
        class=$(wm_class "$main")
        if [ "$class" = "\"tolvane\", \"$launcher_class\"" ]; then
            pass "c) the main window has the launcher's class $launcher_class"
        else
            fail "c) the main window has the launcher's class $launcher_class" "WM_CLASS $class"
        fi
        menu_exit "$main"
        reap "$pid" 10
        rc=$?
        if [ "$rc" -eq 0 ]; then
            pass "c) Tasks > Exit ends dawnpost"
        else
            fail "c) Tasks > Exit ends dawnpost" "exit status $rc"
        fi
    else
        fail "c) Show all... hides the popup and shows the main window" "$(log_tail "$tmp/dawnpost-c.log")"
    fi
else
    fail "c) the popup appears" "$(log_tail "$tmp/dawnpost-c.log")"
fi
kill "$pid" 2>/dev/null

# --- d) tolvane: a new task through the keyboard ---------------------------------
title="Renew the lease $$"
rm -f "$page"
start_entry "$tolvane_exec" "$tmp/tolvane.log"
main=$(find_window '^Tolvane$' 20)
if [ -n "$main" ]; then
    pass "d) a window titled \"Tolvane\" appears"
    class=$(wm_class "$main")
    if [ "$class" = "\"tolvane\", \"$launcher_class\"" ]; then
        pass "d) the window has the launcher's class $launcher_class"
    else
        fail "d) the window has the launcher's class $launcher_class" "WM_CLASS $class"
    fi
    # The icon comes from the installed icon theme under the launcher's id.
    # Set as the window maps, perhaps a moment after its title.
    has_icon() { xprop -id "$1" _NET_WM_ICON 2>&1 | grep -q 'Icon ('; }
    if within 5 has_icon "$main"; then
        pass "d) the window has the installed icon"
    else
        fail "d) the window has the installed icon" "$(xprop -id "$main" _NET_WM_ICON 2>&1 | head -c 200)"
    fi
    dialog=$(new_task_from_keyboard "$main")
    if [ -n "$dialog" ]; then
        pass "d) Tasks > New Task... opens the task editor from the keyboard"
        xdotool windowfocus "$dialog" 2>/dev/null
        xdotool type --delay 30 "$title"
        # Command1, "&Ok": 2880, 2880 twips in the dialog, 65 x 17 pixels.
        xdotool mousemove --window "$dialog" 224 200 click 1
        if within 10 grep -q "^ttl=$title"$'\r'"\?$" "$HOME/tasks.txt"; then
            pass "d) Ok writes \"ttl=$title\" into ~/tasks.txt"
        else
            fail "d) Ok writes \"ttl=$title\" into ~/tasks.txt" "$(cat "$HOME/tasks.txt" 2>&1)"
        fi
        if grep -q '^ttl=Marked task' "$HOME/tasks.txt"; then
            pass "d) tolvane read the tasks.txt that dawnpost read"
        else
            fail "d) tolvane read the tasks.txt that dawnpost read" "$(cat "$HOME/tasks.txt")"
        fi
        within 5 hidden '^New / Edit task$' || fail "d) Ok hides the task editor"
    else
        fail "d) Tasks > New Task... opens the task editor from the keyboard" \
            "$(log_tail "$tmp/tolvane.log")"$'\n'"$(xwininfo -root -tree 2>&1 | head -n 30)"
    fi
    menu_exit "$main"
    expect_exit "d) Tasks > Exit ends tolvane" "$tmp/tolvane.log"
else
    fail "d) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane.log")"
fi
if [ -e "$page" ]; then
    fail "d) tolvane writes no alert page"
else
    pass "d) tolvane writes no alert page"
fi
# --- e) Qt's options: the display given with -display instead of DISPLAY ---------
(cd "$tmp/elsewhere" && exec env -u DISPLAY tolvane -display "$DISPLAY") >"$tmp/tolvane-e.log" 2>&1 &
pid=$!
pids+=("$pid")
main=$(find_window '^Tolvane$' 20)
if [ -n "$main" ]; then
    pass "e) tolvane -display \$DISPLAY, with DISPLAY unset, opens its window"
    menu_exit "$main"
    reap "$pid" 10 || fail "e) Tasks > Exit ends tolvane" "$(log_tail "$tmp/tolvane-e.log")"
else
    fail "e) tolvane -display \$DISPLAY, with DISPLAY unset, opens its window" "$(log_tail "$tmp/tolvane-e.log")"
fi

if [ -e "$tmp/elsewhere/tasks.txt" ]; then
    fail "the programs keep tasks.txt in the home directory" "a tasks.txt appeared in the starting directory"
else
    pass "the programs keep tasks.txt in the home directory"
fi


# --- f) a pipe in place of tasks.txt: neither program waits on it ----------------
rm -f "$HOME/tasks.txt"
mkfifo "$HOME/tasks.txt"
watch_maps "$tmp/maps-f.log"
start_entry "$dawnpost_exec" "$tmp/dawnpost-f.log"
reap "$pid" 10
rc=$?
sleep 0.3
stop_watch
if [ "$rc" -ne 124 ] && [ "$rc" -ne 0 ] && grep -q 'tasks.txt could not be read' "$tmp/dawnpost-f.log"; then
    pass "f) dawnpost ends at once on a pipe, saying why (status $rc)"
else
    fail "f) dawnpost ends at once on a pipe, saying why" "exit status $rc"$'\n'"$(log_tail "$tmp/dawnpost-f.log")"
fi
expect_no_window "f) dawnpost shows no window for a pipe" "$tmp/maps-f.log"
start_entry "$tolvane_exec" "$tmp/tolvane-pipe.log"
if [ -n "$(find_window '^Tolvane$' 20)" ]; then
    pass "f) tolvane opens with a pipe for tasks.txt"
else
    fail "f) tolvane opens with a pipe for tasks.txt" "$(log_tail "$tmp/tolvane-pipe.log")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -f "$HOME/tasks.txt"

# --- g) another program writes tasks.txt while the editor is open ----------------
write_tasks "Kept task" off
mine="Mine $$"
start_entry "$tolvane_exec" "$tmp/tolvane-g.log"
main=$(find_window '^Tolvane$' 20)
dialog=""
[ -n "$main" ] && dialog=$(new_task_from_keyboard "$main")
if [ -n "$dialog" ]; then
    write_tasks "Added elsewhere" off
    xdotool windowfocus "$dialog" 2>/dev/null
    xdotool type --delay 30 "$mine"
    xdotool mousemove --window "$dialog" 224 200 click 1
    if within 10 grep -q "^ttl=$mine"$'\r'"\?$" "$HOME/tasks.txt" && grep -q '^ttl=Added elsewhere' "$HOME/tasks.txt"; then
        pass "g) Ok keeps the other program's task and adds the new one"
    else
        fail "g) Ok keeps the other program's task and adds the new one" "$(cat "$HOME/tasks.txt" 2>&1)"
    fi
else
    fail "g) the task editor opens" "$(log_tail "$tmp/tolvane-g.log")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# --- h) tolvane by keyboard alone --------------------------------------------
# Three tasks in due order, as tolvane itself writes them, so that its
# saves keep their order.
{
    tasks_head
    task_entry 1 "First task" Keys 9 0 "About First task"
    task_entry 2 "Second task" Keys 9 0 "About Second task"
    task_entry 3 "Third task" Keys 9 0 "About Third task"
    alerts_head
    tasks_end
} >"$HOME/tasks.txt"
sed 's/^ttl=Third task\r$/ttl=Third task, edited\r/' "$HOME/tasks.txt" >"$tmp/edited.txt"
same_bytes() { cmp -s "$1" "$2"; }
lacks_third() { ! grep -q '^ttl=Third task' "$HOME/tasks.txt"; }
start_entry "$tolvane_exec" "$tmp/tolvane-h.log"
main=$(find_window '^Tolvane$' 20)
if [ -n "$main" ]; then
    xdotool windowfocus --sync "$main" 2>/dev/null
    sleep 0.3
    # The description pane has the focus; Tab goes on to the list.
    xdotool key Tab Down Down Down Return
    dialog=$(find_window '^New / Edit task$' 10)
    if [ -n "$dialog" ]; then
        pass "h) the arrows and Enter open the third task in the editor"
        xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key End
        xdotool type --delay 30 ", edited"
        # From the title to Ok: For, day, month, year, hour, minute,
        # second, description, Ok.
        xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
        if within 10 same_bytes "$HOME/tasks.txt" "$tmp/edited.txt"; then
            pass "h) Enter on Ok writes the edited title, the rest of the file unchanged"
        else
            fail "h) Enter on Ok writes the edited title, the rest of the file unchanged" \
                "$(diff <(cat -A "$tmp/edited.txt") <(cat -A "$HOME/tasks.txt") 2>&1 | head -n 20)"
        fi
        within 5 hidden '^New / Edit task$' || fail "h) Enter on Ok hides the task editor"
        xdotool windowfocus --sync "$main" 2>/dev/null
        sleep 0.3
        xdotool key Delete
        if within 10 lacks_third; then
            pass "h) Delete in the list deletes the selected task"
        else
            fail "h) Delete in the list deletes the selected task" "$(cat "$HOME/tasks.txt")"
        fi
        xdotool key ctrl+z
        if within 10 same_bytes "$HOME/tasks.txt" "$tmp/edited.txt"; then
            pass "h) Ctrl+Z puts the task back: the file is as before the Delete"
        else
            fail "h) Ctrl+Z puts the task back: the file is as before the Delete" \
                "$(diff <(cat -A "$tmp/edited.txt") <(cat -A "$HOME/tasks.txt") 2>&1 | head -n 20)"
        fi
    else
        fail "h) the arrows and Enter open the third task in the editor" "$(log_tail "$tmp/tolvane-h.log")"
    fi
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+o
    sleep 0.5
    xdotool key c
    rules=$(find_window '^Colors & Alerts$' 10)
    if [ -n "$rules" ]; then
        props=$(xprop -id "$rules" WM_TRANSIENT_FOR _MOTIF_WM_HINTS WM_NORMAL_HINTS 2>&1)
        read -r functions decorations < <(sed -n \
            's/^_MOTIF_WM_HINTS.*= *0x[0-9a-f]*, *\(0x[0-9a-f]*\), *\(0x[0-9a-f]*\).*/\1 \2/p' <<<"$props")
        min=$(sed -n 's/.*minimum size: *\([0-9]* by [0-9]*\).*/\1/p' <<<"$props")
        max=$(sed -n 's/.*maximum size: *\([0-9]* by [0-9]*\).*/\1/p' <<<"$props")
        # Motif: functions 0x08 minimise, 0x10 maximise; decorations 0x20, 0x40.
        if grep -qi "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$main")\$" <<<"$props" \
                && [ -n "${functions:-}" ] && (((functions & 0x18) == 0 && (decorations & 0x60) == 0)) \
                && [ -n "$min" ] && [ "$min" = "$max" ]; then
            pass "h) Colors & Alerts: transient for the main window, fixed size, no minimise or maximise"
        else
            fail "h) Colors & Alerts: transient for the main window, fixed size, no minimise or maximise" "$props"
        fi
        xdotool windowfocus --sync "$rules" 2>/dev/null
        xdotool key Escape
        within 5 hidden '^Colors & Alerts$' || fail "h) Esc closes Colors & Alerts"
    else
        fail "h) Options > Colors And Alerts opens the rule editor" "$(log_tail "$tmp/tolvane-h.log")"
    fi
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key ctrl+q
    expect_exit "h) Ctrl+Q ends tolvane" "$tmp/tolvane-h.log"
else
    fail "h) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-h.log")"
fi

# --- helpers for several windows and other writers ---------------------------
# The visible window of process $1 whose title matches $2, waiting up to $3
# seconds: with two tolvane processes, or a message box, a title alone is
# not enough.
window_of() {
    timeout "$3" xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1
}
# Starts tolvane from its desktop entry; sets $pid, and $main to its window
# (empty when none came), ready for keys.
open_tolvane() {
    start_entry "$tolvane_exec" "$1"
    main=$(window_of "$pid" '^Tolvane$' 20)
    if [ -n "$main" ]; then
        xdotool windowfocus --sync "$main" 2>/dev/null
        sleep 0.3
    fi
}
# Message boxes share the main window's title: the other visible "Tolvane"
# windows of process $1, whose main window is $2.
boxes_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Tolvane$' 2>/dev/null | grep -vx "$2"; }
has_box() { [ -n "$(boxes_of "$1" "$2")" ]; }
no_box() { ! has_box "$1" "$2"; }
box_count() { boxes_of "$1" "$2" | grep -c .; }
# The task titles of a file, in its order.
titles() { sed -n 's/^ttl=\(.*\)\r$/\1/p' "$1"; }
titles_are() { [ "$(titles "$HOME/tasks.txt")" = "$1" ]; }
# The days and colour of every rule in ~/tasks.txt, one rule a line.
rules_now() { sed -n '/^\[Alerts\]/,$p' "$HOME/tasks.txt" | tr -d '\r' | grep -E '^(val|clr)=' | paste -d' ' - -; }
rules_are() { [ "$(rules_now)" = "$1" ]; }
empty_file() { [ -e "$HOME/tasks.txt" ] && [ ! -s "$HOME/tasks.txt" ]; }
# Ends a background writer of ours, also when a check failed half-way.
stop_writer() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
close_tolvane() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
task_titles() { # count: "Task 01" ... "Task NN"
    local i
    for ((i = 1; i <= $1; i++)); do printf 'Task %02d\n' "$i"; done
}
# Tasks due on successive days, so that the list and the file share their
# order; the last task's title is $2.
numbered_tasks() { # count, title of the last task
    local i
    tasks_head
    for ((i = 1; i < $1; i++)); do task_entry "$i" "$(printf 'Task %02d' "$i")" End-to-end 9 0 "Step $i"; done
    task_entry "$1" "$2" End-to-end 9 0 "Step $1"
    alerts_head
    rule_entry 3 255 off
    tasks_end
}

# --- i) Delete while another program truncates, pauses and writes --------------
numbered_tasks 20 "Task 20" >"$HOME/tasks.txt"
# That program's version changes a task, so that its write shows in the end.
numbered_tasks 20 "Task 20, rewritten elsewhere" >"$tmp/i-theirs.txt"
want=$(titles "$tmp/i-theirs.txt" | grep -vx 'Task 01')
open_tolvane "$tmp/tolvane-i.log"
if [ -n "$main" ]; then
    # The description pane has the focus; Tab goes on to the list.
    xdotool key Tab Home
    # The shell truncates the file at once and holds it open for writing
    # while it sleeps.
    (sleep 1.5; cat "$tmp/i-theirs.txt") >"$HOME/tasks.txt" &
    writer=$!
    pids+=("$writer")
    if within 5 empty_file && alive "$writer"; then
        xdotool key Delete
        reap "$writer" 10 || fail "i) the other program finishes its write"
        if within 10 titles_are "$want"; then
            pass "i) Delete during another program's truncate, pause and write: its 20 tasks less the one deleted"
        else
            fail "i) Delete during another program's truncate, pause and write: its 20 tasks less the one deleted" \
                "titles in the file:"$'\n'"$(titles "$HOME/tasks.txt")"$'\n'"message boxes open: $(box_count "$pid" "$main")"$'\n'"$(log_tail "$tmp/tolvane-i.log")"
        fi
    else
        fail "i) the other program truncates the file and pauses" "$(head -c 300 "$HOME/tasks.txt")"
    fi
    stop_writer "$writer"
else
    fail "i) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-i.log")"
fi
close_tolvane

# --- j) the file emptied while the window is idle ----------------------------
numbered_tasks 5 "Task 05" >"$HOME/tasks.txt"
want=$(task_titles 5)
open_tolvane "$tmp/tolvane-j.log"
if [ -n "$main" ]; then
    : >"$HOME/tasks.txt"
    if within 10 has_box "$pid" "$main"; then
        box=$(boxes_of "$pid" "$main" | head -n1)
        unwritten=yes
        empty_file || unwritten="written as the question came: $(titles "$HOME/tasks.txt" | tr '\n' ' ')"
        if xprop -id "$box" WM_TRANSIENT_FOR 2>&1 | grep -qi "window id # $(printf '0x%x' "$main")\$"; then
            pass "j) emptied while idle: a question over the main window"
        else
            fail "j) emptied while idle: a question over the main window" "$(xprop -id "$box" WM_TRANSIENT_FOR 2>&1)"
        fi
        # Emptied again, by rename this time: still one question. A box that
        # would come needs the follower's wait and a reload.
        : >"$HOME/.tasks.txt.new"
        mv -f "$HOME/.tasks.txt.new" "$HOME/tasks.txt"
        sleep 1.5
        if [ "$(box_count "$pid" "$main")" -eq 1 ]; then
            pass "j) emptied again: no second question"
        else
            fail "j) emptied again: no second question" "$(box_count "$pid" "$main") message boxes"
        fi
        [ "$unwritten" = yes ] && ! empty_file && unwritten="written later: $(titles "$HOME/tasks.txt" | tr '\n' ' ')"
        if [ "$unwritten" = yes ]; then
            pass "j) nothing written before the question is answered"
        else
            fail "j) nothing written before the question is answered" "$unwritten"
        fi
        xdotool windowfocus --sync "$box" 2>/dev/null
        sleep 0.3
        xdotool key Return
        if within 10 titles_are "$want"; then
            pass "j) Enter, Write My List Back: the window's five tasks are written back"
        else
            fail "j) Enter, Write My List Back: the window's five tasks are written back" \
                "titles in the file:"$'\n'"$(titles "$HOME/tasks.txt")"$'\n'"$(log_tail "$tmp/tolvane-j.log")"
        fi
        within 5 no_box "$pid" "$main" || fail "j) the answer closes the question"
    else
        fail "j) emptied while idle: a question over the main window" \
            "no message box; file size $(stat -c %s "$HOME/tasks.txt")"$'\n'"$(log_tail "$tmp/tolvane-j.log")"
    fi
else
    fail "j) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-j.log")"
fi
close_tolvane

# --- k) two windows, two rules ---------------------------------------------
{
    tasks_head
    task_entry 2 "Ruled task" End-to-end 9 0 "Coloured"
    alerts_head
    rule_entry 3 255 off
    rule_entry 7 65280 off
    tasks_end
} >"$HOME/tasks.txt"
# Options > Colors And Alerts in the main window $1 of process $2; prints
# the rule editor's window id.
open_rules() {
    xdotool windowfocus --sync "$1" 2>/dev/null
    xdotool key --clearmodifiers alt+o
    sleep 0.5
    xdotool key c
    window_of "$2" '^Colors & Alerts$' 10
}
open_tolvane "$tmp/tolvane-k1.log"
first=$pid first_main=$main
open_tolvane "$tmp/tolvane-k2.log"
second=$pid second_main=$main
rules1="" rules2=""
# The second window's editor opens first: it then holds the file as it was
# before the first window's save.
[ -n "$first_main" ] && [ -n "$second_main" ] && rules2=$(open_rules "$second_main" "$second")
[ -n "$rules2" ] && rules1=$(open_rules "$first_main" "$first")
if [ -n "$rules1" ]; then
    # The focus starts on "<"; Tab passes ">" and New to the days, which
    # it selects; Enter is Ok.
    xdotool windowfocus --sync "$rules1" 2>/dev/null
    xdotool key Tab Tab Tab
    xdotool type "5"
    xdotool key Return
    if within 10 rules_are "val=5 clr=255"$'\n'"val=7 clr=65280"; then
        pass "k) the first window's Ok writes its change to rule 1"
    else
        fail "k) the first window's Ok writes its change to rule 1" "$(rules_now)"
    fi
    # Space on ">" shows rule 2 and keeps the focus there.
    xdotool windowfocus --sync "$rules2" 2>/dev/null
    xdotool key Tab space Tab Tab
    xdotool type "9"
    xdotool key Return
    if within 10 rules_are "val=5 clr=255"$'\n'"val=9 clr=65280"; then
        pass "k) the second window's Ok to rule 2 keeps the first window's rule 1"
    else
        fail "k) the second window's Ok to rule 2 keeps the first window's rule 1" \
            "rules in the file:"$'\n'"$(rules_now)"$'\n'"$(log_tail "$tmp/tolvane-k2.log")"
    fi
    if [ "$(titles "$HOME/tasks.txt")" = "Ruled task" ]; then
        pass "k) the task stays as it was"
    else
        fail "k) the task stays as it was" "$(titles "$HOME/tasks.txt")"
    fi
else
    fail "k) two tolvane windows open Colors & Alerts" \
        "windows: ${first_main:-none} ${second_main:-none}, editors: ${rules1:-none} ${rules2:-none}"$'\n'"$(log_tail "$tmp/tolvane-k1.log")"$'\n'"$(log_tail "$tmp/tolvane-k2.log")"
fi
for p in "$first" "$second"; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
done

# --- l) a writer that replaces the file ten times a second -------------------
# Each version renames its counter task; the first task's title says the
# phase, which changes once, mid-way.
{
    tasks_head
    task_entry 1 "Due first, phase 1" End-to-end 9 0 "Followed"
} >"$tmp/l-head1"
{
    tasks_head
    task_entry 1 "Due first, phase 2" End-to-end 9 0 "Followed"
} >"$tmp/l-head2"
{
    for d in 3 4 5; do task_entry "$d" "Steady $d" End-to-end 9 0 "Left alone"; done
    alerts_head
    rule_entry 3 255 off
    tasks_end
} >"$tmp/l-rest"
version() { # number, phase
    cat "$tmp/l-head$2"
    task_entry 2 "Counter $1" End-to-end 9 0 "Version $1"
    cat "$tmp/l-rest"
}
# Writes a version beside the file and renames it over it, until told to
# stop or for 20 seconds at most; phase 2 from the sixteenth version.
replacing_writer() {
    local n=0 phase=1
    while [ ! -e "$tmp/l-stop" ] && ((n < 200)); do
        n=$((n + 1))
        ((n > 15)) && phase=2
        version "$n" "$phase" >"$HOME/.tasks.txt.new"
        mv -f "$HOME/.tasks.txt.new" "$HOME/tasks.txt"
        sleep 0.1
    done
}
phase2() { grep -q '^ttl=Due first, phase 2'$'\r''$' "$HOME/tasks.txt"; }
version 0 1 >"$HOME/tasks.txt"
rm -f "$tmp/l-stop"
open_tolvane "$tmp/tolvane-l.log"
if [ -n "$main" ]; then
    xdotool key Tab Home
    replacing_writer &
    writer=$!
    pids+=("$writer")
    if within 10 phase2; then
        # The age the window's list may have while the writer goes on.
        sleep 2
        if alive "$writer"; then
            # The editor stops the following: it holds the first row as the
            # window shows it now.
            xdotool key Home Return
            editor=$(window_of "$pid" '^New / Edit task$' 10)
            touch "$tmp/l-stop"
            reap "$writer" 5 || fail "l) the writer stops when told"
            cp "$HOME/tasks.txt" "$tmp/l-last.txt"
            if [ -n "$editor" ]; then
                xdotool windowfocus --sync "$editor" 2>/dev/null
                xdotool key End
                xdotool type --delay 30 ", edited"
                xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
                # A window that had not followed edits phase 1 and is asked
                # about the conflict instead.
                want=$(titles "$tmp/l-last.txt" | sed 's/^Due first, phase 2$/Due first, phase 2, edited/')
                if within 10 titles_are "$want"; then
                    pass "l) under ten replacements a second the window follows: 2 s after a change it edits the new version"
                else
                    fail "l) under ten replacements a second the window follows: 2 s after a change it edits the new version" \
                        "titles in the file:"$'\n'"$(titles "$HOME/tasks.txt")"$'\n'"message boxes open: $(box_count "$pid" "$main")"$'\n'"$(log_tail "$tmp/tolvane-l.log")"
                fi
            else
                fail "l) Home and Enter open the first task in the editor" "$(log_tail "$tmp/tolvane-l.log")"
            fi
        else
            fail "l) the writer is still writing" "it ended early"
        fi
    else
        fail "l) the writer reaches phase 2" "$(titles "$HOME/tasks.txt")"
    fi
    touch "$tmp/l-stop"
    stop_writer "$writer"
else
    fail "l) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-l.log")"
fi
close_tolvane

# --- n) an answer about a file that changed while it was asked ----------------
numbered_tasks 5 "Task 05" >"$HOME/tasks.txt"
numbered_tasks 10 "Task 10" >"$tmp/n-theirs.txt"
want=$(titles "$tmp/n-theirs.txt" | grep -vx 'Task 01')
open_tolvane "$tmp/tolvane-n.log"
if [ -n "$main" ]; then
    xdotool key Tab Home
    # Emptied right before Delete, so the save meets it before the window follows.
    : >"$HOME/tasks.txt"
    xdotool key Delete
    if within 10 has_box "$pid" "$main"; then
        cp "$tmp/n-theirs.txt" "$HOME/.tasks.txt.new"
        mv -f "$HOME/.tasks.txt.new" "$HOME/tasks.txt"
        sleep 0.3
        box=$(boxes_of "$pid" "$main" | head -n1)
        xdotool windowfocus --sync "$box" 2>/dev/null
        sleep 0.3
        xdotool key Return
        if within 10 titles_are "$want"; then
            pass "n) written back whole while Delete's question was open: Write My List Back keeps its five more tasks"
        else
            fail "n) written back whole while Delete's question was open: Write My List Back keeps its five more tasks" \
                "titles in the file:"$'\n'"$(titles "$HOME/tasks.txt")"$'\n'"$(log_tail "$tmp/tolvane-n.log")"
        fi
    else
        fail "n) Delete on a file just emptied asks first" "no message box"$'\n'"$(log_tail "$tmp/tolvane-n.log")"
    fi
else
    fail "n) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-n.log")"
fi
close_tolvane

# --- o) a Delete refused while another program holds the file -----------------
numbered_tasks 5 "Task 05" >"$HOME/tasks.txt"
want=$(task_titles 5 | grep -vx 'Task 01')
open_tolvane "$tmp/tolvane-o.log"
if [ -n "$main" ]; then
    xdotool key Tab Home
    # Open for writing, nothing written, for longer than a save waits.
    (exec 3>>"$HOME/tasks.txt"; sleep 9) &
    writer=$!
    pids+=("$writer")
    sleep 0.3
    xdotool key Delete
    if within 6 has_box "$pid" "$main"; then
        pass "o) Delete while another program holds the file: refused, and said so"
        box=$(boxes_of "$pid" "$main" | head -n1)
        xdotool windowfocus --sync "$box" 2>/dev/null
        sleep 0.2
        xdotool key Return
        within 5 no_box "$pid" "$main" || fail "o) Enter closes the warning"
        xdotool windowfocus --sync "$main" 2>/dev/null
        sleep 0.2
        xdotool key ctrl+q
        if within 6 has_box "$pid" "$main"; then
            box=$(boxes_of "$pid" "$main" | head -n1)
            xdotool windowfocus --sync "$box" 2>/dev/null
            sleep 0.2
            xdotool key Return
            sleep 0.5
            if alive "$pid"; then
                pass "o) Ctrl+Q with the deletion unsaved asks, and Enter (Stay) keeps the window"
            else
                fail "o) Ctrl+Q with the deletion unsaved asks, and Enter (Stay) keeps the window" "it ended"
            fi
        else
            fail "o) Ctrl+Q with the deletion unsaved asks first" \
                "alive: $(alive "$pid" && echo yes || echo no)"$'\n'"$(log_tail "$tmp/tolvane-o.log")"
        fi
        reap "$writer" 15 || fail "o) the other program lets go of the file"
        if within 5 titles_are "$want"; then
            pass "o) once the other program lets go, the deletion is saved by itself"
        else
            fail "o) once the other program lets go, the deletion is saved by itself" \
                "titles in the file:"$'\n'"$(titles "$HOME/tasks.txt")"
        fi
        if alive "$pid"; then
            xdotool windowfocus --sync "$main" 2>/dev/null
            xdotool key ctrl+q
            expect_exit "o) with nothing unsaved, Ctrl+Q ends at once" "$tmp/tolvane-o.log"
        fi
    else
        fail "o) Delete while another program holds the file: refused, and said so" \
            "no message box"$'\n'"$(log_tail "$tmp/tolvane-o.log")"
    fi
    stop_writer "$writer"
else
    fail "o) a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-o.log")"
fi
close_tolvane

# --- m) German from the system locale -----------------------------------------
# Qt takes the language from LANG itself: the C library's de_DE locale need
# not be generated. LANGUAGE and LC_* would override it, so they go.
in_german() { printf 'env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 %s' "$1"; }
numbered_tasks 2 "Task 02" >"$HOME/tasks.txt"
start_entry "$(in_german "$tolvane_exec")" "$tmp/tolvane-m.log"
main=$(window_of "$pid" '^Tolvane$' 20)
if [ -n "$main" ]; then
    xdotool windowfocus --sync "$main" 2>/dev/null
    sleep 0.3
    # &Aufgaben, then &Neue Aufgabe...: the English keys would be Alt+T, N.
    xdotool key --clearmodifiers alt+a
    sleep 0.5
    xdotool key n
    dialog=$(window_of "$pid" '^Aufgabe bearbeiten$' 10)
    if [ -n "$dialog" ]; then
        pass "m) LANG=de_DE.UTF-8: Aufgaben > Neue Aufgabe... (Alt+A, N) opens \"Aufgabe bearbeiten\""
        xdotool windowfocus --sync "$dialog" 2>/dev/null
        xdotool key Escape
        within 5 hidden '^Aufgabe bearbeiten$' || fail "m) Esc closes the German task editor"
    else
        fail "m) LANG=de_DE.UTF-8: Aufgaben > Neue Aufgabe... (Alt+A, N) opens \"Aufgabe bearbeiten\"" \
            "$(log_tail "$tmp/tolvane-m.log")"$'\n'"$(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>&1)"
    fi
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key ctrl+q
    expect_exit "m) Ctrl+Q ends the German tolvane" "$tmp/tolvane-m.log"
else
    fail "m) LANG=de_DE.UTF-8: a window titled \"Tolvane\" appears" "$(log_tail "$tmp/tolvane-m.log")"
    close_tolvane
fi
# The agent finds the same translations from its private directory.
write_tasks "Marked task" on
start_entry "$(in_german "$dawnpost_exec")" "$tmp/dawnpost-m.log"
popup=$(find_window '^Tolvane-Warnung!$' 20)
if [ -n "$popup" ]; then
    pass "m) LANG=de_DE.UTF-8: the popup is titled \"Tolvane-Warnung!\""
    # The page in it speaks German too, in its code page.
    if iconv -f WINDOWS-1252 -t UTF-8 "$page" 2>/dev/null | grep -q '<h1>Diese Aufgaben brauchen Ihre Aufmerksamkeit</h1>' \
        && iconv -f WINDOWS-1252 -t UTF-8 "$page" | grep -q 'Fällig: '; then
        pass "m) LANG=de_DE.UTF-8: the page speaks German"
    else
        fail "m) LANG=de_DE.UTF-8: the page speaks German" "$(head -c 600 "$page" 2>&1)"
    fi
    xdotool windowfocus --sync "$popup" 2>/dev/null
    xdotool key Escape
    expect_exit "m) Esc ends the German dawnpost" "$tmp/dawnpost-m.log"
else
    fail "m) LANG=de_DE.UTF-8: the popup is titled \"Tolvane-Warnung!\"" \
        "$(log_tail "$tmp/dawnpost-m.log")"$'\n'"$(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | head -n 5)"
    kill "$pid" 2>/dev/null
fi

finish
