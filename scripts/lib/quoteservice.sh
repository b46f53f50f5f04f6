# Starts the build's quote service for one run of the program and points
# TICKERLENS_QUOTE_HOST at it; it stops, and its folder goes, when the
# calling script exits. It listens on a socket of its own in a new folder
# under the build folder, so an installed service or another run never
# collides with it; on TCP instead with "tcp", or when that socket's path
# would be too long: on TICKERLENS_SERVER_PORT if set, else on a free port.
# Sourced by scripts/run (and its test).
#   start_quote_service BUILD SOURCE LOG [tcp]
start_quote_service() {
    local build=$1 source=$2 log=$3 tcp=${4:-}
    quote_service_folder=$(mktemp -d "$(cd "$build" && pwd)/quoteserver-XXXXXX") # mode 0700
    local socket=$quote_service_folder/quotes.sock listening=$quote_service_folder/listening
    local where=(--socket "$socket")
    if [ -n "$tcp" ] || [ ${#socket} -gt 107 ]; then
        where=(--port "${TICKERLENS_SERVER_PORT:-0}" --bind 127.0.0.1)
    fi
    "$build/quoteserver" "${where[@]}" --source "$source" >"$listening" 2>>"$log" &
    quote_service_pid=$!
    trap stop_quote_service EXIT
    local line=
    for _ in $(seq 100); do
        line=$(grep -m1 ' listening on ' "$listening" 2>/dev/null) && break
        kill -0 "$quote_service_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$line" ]; then
        echo "The quote service did not start." >&2
        [ -n "${TICKERLENS_SERVER_PORT:-}" ] && [ "${where[0]}" = --port ] &&
            echo "TICKERLENS_SERVER_PORT=$TICKERLENS_SERVER_PORT names its port; set another one, or unset it for a free one." >&2
        return 1
    fi
    echo "$line" >>"$log"
    case $line in
    *" unix:"*) export TICKERLENS_QUOTE_HOST=unix:$socket ;;
    *) export TICKERLENS_QUOTE_HOST=127.0.0.1:$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' <<<"$line") ;;
    esac
}

stop_quote_service() {
    if [ -n "${quote_service_pid:-}" ]; then
        kill "$quote_service_pid" 2>/dev/null
        wait "$quote_service_pid" 2>/dev/null || true
    fi
    [ -n "${quote_service_folder:-}" ] && rm -rf "$quote_service_folder"
    quote_service_pid= quote_service_folder=
}
