#!/usr/bin/env bash
# Starts PROGRAM (an installed tickerlens) in a fresh X server, chooses the
# stock exchange help table with Ctrl+L as a person would, and checks that
# the window title becomes the help table's: the program found its
# PROGDIR:data/ folder. Quits with Ctrl+Q; the program must end with 0.
#   show_help_table.sh PROGRAM
# Exit: 0 shown, 77 skipped (xvfb-run or xdotool missing), else 1 with one line.
set -u
app=$1
limit=${HELP_TABLE_SECONDS:-90}
for tool in xvfb-run xdotool timeout; do
    command -v "$tool" >/dev/null || { echo "help table: skipped, $tool is missing"; exit 77; }
done
if [ -z "${HELP_TABLE_INSIDE:-}" ]; then
    HELP_TABLE_INSIDE=1 timeout --kill-after=10 "$limit" xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$app"
    status=$?
    [ $status -eq 124 ] && echo "help table: failed, the run took more than $limit seconds"
    exit $status
fi

work=$(mktemp -d /tmp/tickerlens-help-XXXXXX)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "help table: failed, $*"
    exit 1
}
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM TICKERLENS_HEADLESS WAYLAND_DISPLAY
# A sanitizer build (the test build) knows Qt's own leaks from the suppressions.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/../.." && pwd)/scripts/lsan.supp:print_suppressions=0}

"$app" >"$work/out" 2>"$work/err" &
pid=$!

# Waits up to $1 tenths of a second for a window named exactly $2; prints its id.
find_window() {
    local i found
    for i in $(seq "$1"); do
        found=$(xdotool search --name "^$2\$" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

window=$(find_window 300 "Tickerlens - No file loaded") ||
    fail "no window 'Tickerlens - No file loaded' ($(head -1 "$work/out") $(head -1 "$work/err"))"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key --window "$window" --clearmodifiers ctrl+l
find_window 300 "Tickerlens - PROGDIR:data/stockmarkets.csv" >/dev/null ||
    fail "the title did not become the help table's (it reads '$(xdotool getwindowname "$window" 2>/dev/null)'; $(head -1 "$work/out"))"
xdotool key --window "$window" --clearmodifiers ctrl+q 2>/dev/null
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after Ctrl+Q"
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "the program ended with $status: $(grep -m1 -E 'ERROR|error' "$work/err")"
echo "help table: shown"
