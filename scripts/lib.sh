# shellcheck shell=bash
# What the scripts share: building a preset, counting checks, polling, a
# scratch directory whose processes end with the script, a private home, and
# an X server. Source it: it defines functions and their counters, sets no
# shell options, and its functions work with and without `set -e`.

# --- installing and building ---------------------------------------------------
lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The tree that run-tests.sh builds (preset ci) and whose programs the later
# stages install and run; TOLVANE_BUILD_DIR names another.
# shellcheck disable=SC2034  # read by the stages
test_build=${TOLVANE_BUILD_DIR:-$lib_root/build-ci}
# Installs Debian packages, through sudo unless root. Another program may
# hold the package manager's locks (unattended upgrades run at boot): apt
# waits for the dpkg lock itself, and the update, which gives up at once on
# the lists' lock, is tried again while that lock is what stopped it.
apt_lock_wait=${TOLVANE_APT_LOCK_WAIT:-900}
apt_install() {
    local sudo="" err start=$SECONDS told=""
    (($#)) || return 0
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    local apt=($sudo apt-get -o "DPkg::Lock::Timeout=$apt_lock_wait")
    until err=$("${apt[@]}" update -qq 2>&1 >/dev/null); do
        if ! grep -qi 'could not get lock\|unable to lock' <<<"$err" || ((SECONDS - start >= apt_lock_wait)); then
            printf '%s\n' "$err" >&2
            return 1
        fi
        [ -n "$told" ] || echo "Waiting for another program to let go of the package manager..." >&2
        told=1
        sleep 3
    done
    [ -n "$err" ] && printf '%s\n' "$err" >&2
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "$@"
}
# build_preset PRESET DIR [CONFIGURE-ARGUMENT...] [-- TARGET...]
# Configures DIR from a preset of CMakePresets.json, then builds the targets,
# or everything.
build_preset() {
    local preset=$1 dir=$2 args=()
    shift 2
    while (($#)) && [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    [ "${1:-}" = -- ] && shift
    cmake --preset "$preset" -S "$lib_root" -B "$dir" "${args[@]}" || return
    if (($#)); then cmake --build "$dir" --target "$@"; else cmake --build "$dir"; fi
}

# --- checks ------------------------------------------------------------------
# A stage counts its checks and ends with `finish`, which names the stage by
# $suite in its last line and exits 1 when one failed.
suite=${suite:-checks}
passed=0
failed=0
skipped=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { # what, details (indented below)
    echo "FAIL $1"
    [ -n "${2:-}" ] && printf '%s\n' "$2" | sed 's/^/    /'
    failed=$((failed + 1))
}
# A check that cannot be made here, with the reason; it fails nothing.
skip() { echo "SKIP $1: $2"; skipped=$((skipped + 1)); }
finish() {
    local skips=""
    ((skipped > 0)) && skips=", $skipped SKIP"
    if [ "$failed" -eq 0 ]; then
        echo "$suite: all $passed checks PASS$skips"
        exit 0
    fi
    echo "$suite: $failed of $((passed + failed)) checks FAIL$skips"
    exit 1
}

# --- waiting -------------------------------------------------------------------
# Polls a command for up to $1 seconds.
within() {
    local limit=$1 start=$SECONDS
    shift
    until "$@"; do
        ((SECONDS - start >= limit)) && return 1
        sleep 0.2
    done
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }
# Waits for a process of ours to end; its exit status, or 124 after $2 seconds.
reap() {
    local pid=$1 limit=$2
    within "$limit" gone "$pid" || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 124; }
    wait "$pid"
}
log_tail() { [ -s "$1" ] && tail -n 20 "$1"; }
# need_programs BUILD-DIR PROGRAM...: ends the stage with a failed check
# unless BUILD-DIR/bin holds every program named.
need_programs() {
    local dir=$1 program
    shift
    for program in "$@"; do
        if [ ! -x "$dir/bin/$program" ]; then
            fail "$program is built" "no $dir/bin/$program"
            finish
        fi
    done
}

# --- scratch directory and processes -------------------------------------------
# make_scratch makes $tmp; when the script exits, however it ends, every pid
# in $pids is killed and $tmp removed. Add a pid with `pids+=("$pid")`; it
# need not be a child.
pids=()
# shellcheck disable=SC2317  # runs through the trap
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
make_scratch() {
    tmp=$(mktemp -d)
    trap cleanup EXIT
}

# A home, runtime and XDG directories of the script's own under $tmp, and no
# session, display, platform or language inherited from the caller: the
# checks look for the English texts.
private_home() {
    export HOME="$tmp/home"
    export XDG_RUNTIME_DIR="$tmp/run"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    export TZ=UTC
    unset QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY WAYLAND_SOCKET
    # The checks look for the English texts, whatever the caller's language.
    export LANG=C.UTF-8
    unset LANGUAGE LC_ALL LC_MESSAGES
    mkdir -p "$HOME"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

# --- desktop entries -------------------------------------------------------------
# The Exec line of the [Desktop Entry] group of an installed entry.
# Installs the tree $1 into the prefix $2 as a stage's first check; the
# stage ends when that fails.
install_into() {
    local out
    if out=$(timeout 120 cmake --install "$1" --prefix "$2" 2>&1); then
        pass "cmake --install into a temporary prefix"
    else
        fail "cmake --install into a temporary prefix" "$out"
        finish
    fi
}
exec_of() { sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$1" | head -n1; }

# --- tasks.txt ------------------------------------------------------------------
# The task file as the programs write it, in CR LF lines: tasks_head, one
# task_entry a task, alerts_head, one rule_entry a rule, then tasks_end.
tasks_head() { printf '%s\r\n' "; Tolvane" "; ----------" "; Tasks and settings" "; DO NOT MODIFY THIS FILE" "" "[Tasks]" ""; }
task_entry() { # days from today, title, for, hour, minute, description
    local d m y
    read -r d m y < <(date -d "$1 days" +'%-d %-m %Y')
    printf '%s\r\n' "ttl=$2" "for=$3" "day=$d" "mon=$m" "yea=$y" "hou=$4" "min=$5" "sec=0" \
        "des=$6" "act=addtask" ""
}
alerts_head() { printf '%s\r\n' "[Alerts]" ""; }
rule_entry() { # days or less, colour (0x00BBGGRR), popup (on or off)
    printf '%s\r\n' "val=$1" "unt=d" "clr=$2" "alr=$3" "act=addalert" ""
}
tasks_end() { printf '\r\n'; }

# --- X ---------------------------------------------------------------------------
# Starts Xvfb with a screen of $1 x $2 and a cookie of its own, and exports
# DISPLAY and XAUTHORITY for it. Xvfb picks a free display itself and names it
# once it accepts clients. Fails after 20 seconds; the log is $tmp/xvfb.log.
start_xvfb() {
    local cookie
    cookie=$(mcookie)
    touch "$tmp/server.auth" "$tmp/client.auth"
    xauth -q -f "$tmp/server.auth" add :0 . "$cookie"
    Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp -auth "$tmp/server.auth" \
        3>"$tmp/display" 2>"$tmp/xvfb.log" &
    pids+=($!)
    within 20 test -s "$tmp/display" || return 1
    DISPLAY=":$(tr -dc 0-9 <"$tmp/display")"
    export DISPLAY
    export XAUTHORITY="$tmp/client.auth"
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
}
# The id of a visible window whose title matches $1, waiting up to $2 seconds.
find_window() {
    timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}
