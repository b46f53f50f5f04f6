#!/usr/bin/env bash
# Installs the build in BUILD into a temporary prefix and checks it as a
# person's system would: every installed file with its own checker (desktop
# entry, AppStream metadata, icons, manual pages, the user socket and service), the three
# programs' --version and --help, a headless run, the tree moved to another
# place still finding its help tables (tabledump on PROGDIR:, and the program
# itself under Xvfb), and a build for other install folders (in BUILD/layout)
# finding its data where those say.
#   install_test.sh BUILD
# Exit: 0 passed, 77 skipped (a checker is missing), else 1 with the failures.
set -u
build=$1
for tool in desktop-file-validate appstreamcli man groff file gzip; do
    command -v "$tool" >/dev/null || { echo "install: skipped, $tool is missing"; exit 77; }
done

work=$(mktemp -d /tmp/tickerlens-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# Runs a checker; its output is shown only when it fails.
check() {
    local what=$1
    shift
    "$@" >"$work/check.out" 2>&1 || { fail "$what: $*"; sed 's/^/    /' "$work/check.out"; }
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAILED: cmake --install"; exit 1; }

expected=(
    bin/tickerlens bin/tickerlens-quoteserver bin/tickerlens-tabledump
    share/tickerlens/data/stockmarkets.csv share/tickerlens/data/yahootags.csv
    share/applications/tickerlens.desktop
    share/metainfo/org.tickerlens.Tickerlens.metainfo.xml
    share/icons/hicolor/scalable/apps/tickerlens.svg
    share/icons/hicolor/48x48/apps/tickerlens.png
    share/icons/hicolor/256x256/apps/tickerlens.png
    share/man/man1/tickerlens.1.gz share/man/man1/tickerlens-quoteserver.1.gz share/man/man1/tickerlens-tabledump.1.gz
    lib/systemd/user/tickerlens-quoteserver.service lib/systemd/user/tickerlens-quoteserver.socket
    share/doc/tickerlens/copyright share/doc/tickerlens/changelog.gz
)
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for program in tickerlens tickerlens-quoteserver tickerlens-tabledump; do
    [ -x "$prefix/bin/$program" ] || fail "not executable: bin/$program"
done
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$work/installed"
printf '%s\n' "${expected[@]}" | sort | comm -23 "$work/installed" - >"$work/strays"
[ -s "$work/strays" ] && fail "installed but not expected: $(tr '\n' ' ' <"$work/strays")"

# ---- each file with its checker
desktop=$prefix/share/applications/tickerlens.desktop
check "desktop entry" desktop-file-validate "$desktop"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "desktop entry: categories are not Office;Finance;"
grep -qx 'Exec=tickerlens' "$desktop" || fail "desktop entry: Exec is not tickerlens"
check "AppStream metadata" appstreamcli validate --no-net "$prefix/share/metainfo/org.tickerlens.Tickerlens.metainfo.xml"
file -b "$prefix/share/icons/hicolor/scalable/apps/tickerlens.svg" | grep -q 'SVG' || fail "icon: the scalable one is no SVG"
for size in 48 256; do
    file -b "$prefix/share/icons/hicolor/${size}x$size/apps/tickerlens.png" | grep -q "PNG image data, $size x $size" ||
        fail "icon: the ${size}x$size one is no PNG of that size"
done
for page in tickerlens tickerlens-quoteserver tickerlens-tabledump; do
    gz=$prefix/share/man/man1/$page.1.gz
    zcat "$gz" >"$work/$page.1" || { fail "manual page $page: not gzip"; continue; }
    MANWIDTH=80 man -l "$gz" >"$work/$page.txt" 2>"$work/$page.err"
    { [ -s "$work/$page.err" ] || ! grep -q '^NAME' "$work/$page.txt" || ! grep -Eq "^ +$page +- " "$work/$page.txt"; } &&
        { fail "manual page $page: man -l does not render it"; sed 's/^/    /' "$work/$page.err"; }
    groff -man -ww -z "$work/$page.1" >"$work/$page.groff" 2>&1
    [ -s "$work/$page.groff" ] && { fail "manual page $page: groff warns"; sed 's/^/    /' "$work/$page.groff"; }
    if command -v mandoc >/dev/null; then
        check "manual page $page" mandoc -Tlint -Wwarning "$work/$page.1"
    fi
    grep -q "$prefix" "$work/$page.1" || [ "$page" = tickerlens-tabledump ] ||
        fail "manual page $page: does not name the installed folders"
done
unit=$prefix/lib/systemd/user/tickerlens-quoteserver.service
socket=$prefix/lib/systemd/user/tickerlens-quoteserver.socket
grep -qx "ExecStart=$prefix/bin/tickerlens-quoteserver --source chart" "$unit" ||
    fail "user unit: ExecStart does not run the installed service with the live source"
grep -q '^\[Install\]' "$unit" && fail "user unit: the service can be enabled by itself; only its socket starts it"
for line in 'ListenStream=%t/tickerlens/quotes.sock' 'SocketMode=0600' 'DirectoryMode=0700' 'WantedBy=sockets.target'; do
    grep -qx "$line" "$socket" || fail "user socket: no line $line"
done
if command -v systemd-analyze >/dev/null; then
    # As a user's manager reads them, which wants a runtime folder; any word of its counts.
    mkdir -p "$work/verify" && chmod 700 "$work/verify"
    XDG_RUNTIME_DIR=$work/verify MANPATH=$prefix/share/man: systemd-analyze --user verify "$socket" "$unit" \
        >"$work/verify.out" 2>&1 || fail "user units: systemd-analyze verify fails"
    [ -s "$work/verify.out" ] && fail "user units: systemd-analyze verify says: $(cat "$work/verify.out")"
fi

# The unit's own command starts the service (on a free port here, and asked
# nothing, so the live source is never reached); SIGTERM stops it cleanly.
command=$(sed -n 's/^ExecStart=//p' "$unit")
if [ -n "$command" ]; then
    read -r -a words <<<"$command"
    "${words[@]}" --port 0 >"$work/service.out" 2>&1 &
    service=$!
    for _ in $(seq 100); do
        grep -q 'listening on http://127\.0\.0\.1:' "$work/service.out" && break
        kill -0 "$service" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'listening on http://127\.0\.0\.1:' "$work/service.out" ||
        fail "user unit: its command does not start the service: $(head -2 "$work/service.out")"
    kill -TERM "$service" 2>/dev/null
    wait "$service" || fail "user unit: the service did not end cleanly on SIGTERM"
fi

# ---- the programs
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
for program in tickerlens tickerlens-quoteserver tickerlens-tabledump; do
    version=$("$prefix/bin/$program" --version 2>&1) || fail "$program --version: exit $?"
    case "$version" in
    "Tickerlens "[0-9]* | "$program "[0-9]*) ;;
    *) fail "$program --version says '$version'" ;;
    esac
    "$prefix/bin/$program" --help >"$work/help" 2>&1 || fail "$program --help: exit $?"
    head -1 "$work/help" | grep -q "^usage: $program" || fail "$program --help: first line '$(head -1 "$work/help")'"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TICKERLENS_HEADLESS=1 "$prefix/bin/tickerlens" \
    >"$work/headless.out" 2>&1 || { fail "headless run: exit $?"; sed 's/^/    /' "$work/headless.out"; }

# ---- moved elsewhere, the tree still finds its data
moved=$work/elsewhere/tree
mkdir -p "$(dirname "$moved")" && mv "$prefix" "$moved"
for table in stockmarkets yahootags; do
    json=$("$moved/bin/tickerlens-tabledump" --summary "PROGDIR:data/$table.csv" 2>&1) ||
        fail "moved tree: tabledump cannot load PROGDIR:data/$table.csv: $json"
    case "$json" in
    '{"loadError":0,'*'"rows":'[1-9][0-9]*) ;;
    *) fail "moved tree: PROGDIR:data/$table.csv shows '$json'" ;;
    esac
done
"$(dirname "$0")/show_help_table.sh" "$moved/bin/tickerlens" >"$work/help-table.out" 2>&1
case $? in
0) ;;
77) cat "$work/help-table.out" ;;
*) fail "moved tree: $(cat "$work/help-table.out")" ;;
esac

# ---- another layout: the data folder is found as configured, not by a fixed path
source=$(cd "$(dirname "$0")/../.." && pwd)
layout=$build/layout
(unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
    cmake -S "$source" -B "$layout" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKERLENS_TESTS=OFF \
        -DTICKERLENS_BENCH=OFF -DTICKERLENS_QT=OFF -DCMAKE_INSTALL_BINDIR=libexec/tl/bin \
        -DCMAKE_INSTALL_DATADIR=opt-data && cmake --build "$layout" --target tabledump -j"${JOBS:-4}") \
    >"$work/layout.log" 2>&1 || { fail "another layout: the build failed"; tail -20 "$work/layout.log"; }
tree=$work/layout
mkdir -p "$tree/libexec/tl/bin" "$tree/opt-data/tickerlens/data"
cp "$source"/data/*.csv "$tree/opt-data/tickerlens/data/"
cp "$layout/tabledump" "$tree/libexec/tl/bin/tickerlens-tabledump" 2>/dev/null
cp "$build/tabledump" "$tree/libexec/tl/bin/default-layout-tabledump"
json=$("$tree/libexec/tl/bin/tickerlens-tabledump" --summary PROGDIR:data/stockmarkets.csv 2>&1)
case "$json" in
'{"loadError":0,'*) ;;
*) fail "another layout: PROGDIR:data/stockmarkets.csv shows '$json'" ;;
esac
json=$("$tree/libexec/tl/bin/default-layout-tabledump" --summary PROGDIR:data/stockmarkets.csv 2>/dev/null)
case "$json" in
'{"loadError":2,'*) ;;
*) fail "another layout: a program built for share/ found the data all the same: '$json'" ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "install: $failures failures"
    exit 1
fi
echo "install: every installed file passes its checker"
