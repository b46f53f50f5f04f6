#!/usr/bin/env bash
# The quote service that scripts/run starts (scripts/lib/quoteservice.sh),
# with the quoteserver of BUILD, while another service holds a TCP port of
# this test's choosing (as an installed one may hold 8642) and that port is
# named as the TCP side's (TICKERLENS_SERVER_PORT): the run serves on a
# socket of its own and its program gets its quote; two runs at once each
# have their own; a run on TCP at the held port says why it cannot and what
# to set, and on a free port works; each run's service and folder go with it.
#   run_service_test.sh BUILD FETCH_PROBE
# Exit: 0 passed, else 1 with the failures.
set -u
build=$(cd "$1" && pwd) probe=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$source/scripts/lib/quoteservice.sh"
work=$(mktemp -d /tmp/tickerlens-run-XXXXXX)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset TICKERLENS_QUOTE_HOST TICKERLENS_SERVER_PORT http_proxy HTTP_PROXY

# The other service, on a port the system picks.
"$build/quoteserver" --port 0 --bind 127.0.0.1 >"$work/holder" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/holder" && break; sleep 0.05; done
held=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/holder")
[ -n "$held" ] || { cat "$work/holder"; echo "FAILED: the port holder did not start"; exit 1; }
export TICKERLENS_SERVER_PORT=$held

# One run: its service as scripts/run starts it, then the program's download
# of SYMBOL; prints where it asked and what the program showed.
run() {
    local symbol=$1
    shift
    (
        start_quote_service "$build" simulated "$work/log.$symbol" "$@" || exit 1
        echo "asked: $TICKERLENS_QUOTE_HOST"
        echo "folder: $quote_service_folder"
        "$probe" "$symbol" 2>&1 >/dev/null
    ) >"$work/run.$symbol" 2>&1
}

run goog &
first=$!
run ibm &
second=$!
wait "$first" || fail "a run on its socket failed: $(cat "$work/run.goog")"
wait "$second" || fail "a second run at once failed: $(cat "$work/run.ibm")"
for symbol in goog ibm; do
    out=$work/run.$symbol
    grep -q "^asked: unix:$build/quoteserver-" "$out" || fail "the run did not ask its own socket: $(cat "$out")"
    grep -qx '"'"${symbol^^}"'"' "$out" || fail "the program did not show its quote: $(cat "$out")"
    folder=$(sed -n 's/^folder: //p' "$out")
    [ -n "$folder" ] && [ ! -e "$folder" ] || fail "the run's folder stays: $folder"
done
[ "$(sed -n 's/^asked: //p' "$work/run.goog")" != "$(sed -n 's/^asked: //p' "$work/run.ibm")" ] ||
    fail "two runs shared one socket"

run msft tcp && fail "a run on the held port started: $(cat "$work/run.msft")"
grep -q "TICKERLENS_SERVER_PORT=$held names its port" "$work/run.msft" ||
    fail "a run on the held port does not say what to set: $(cat "$work/run.msft")"
grep -qx "quoteserver: 127.0.0.1:$held is in use" "$work/log.msft" || fail "no reason logged: $(cat "$work/log.msft")"

unset TICKERLENS_SERVER_PORT
run aapl tcp || fail "a run on a free port failed: $(cat "$work/run.aapl")"
grep -q '^asked: 127\.0\.0\.1:[0-9]' "$work/run.aapl" || fail "the TCP run did not ask TCP: $(cat "$work/run.aapl")"
grep -qx '"AAPL"' "$work/run.aapl" || fail "the TCP run's program did not show its quote: $(cat "$work/run.aapl")"
kill -0 "$holder" 2>/dev/null || fail "the other service was stopped"

if [ "$failures" -gt 0 ]; then
    echo "run service: $failures failures"
    exit 1
fi
echo "run service: each run has its own service, whatever holds port $held"
