#!/usr/bin/env bash
# Builds the Debian package with scripts/package in DIR (a Release build of
# its own, reused while up to date) and inspects it: the files it holds, its
# control fields (dependencies found from the binaries, maintainer, section,
# description), the maintainer scripts that enable the user socket (never the
# service) for every user, run on the unpacked tree, the packaged programs
# run from it, and lintian, which
# must report no error (its warnings are shown).
#   deb_test.sh DIR
# Exit: 0 passed, 77 skipped (packaging tools missing), else 1 with the failures.
set -u
dir=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian; do
    command -v "$tool" >/dev/null || { echo "package: skipped, $tool is missing"; exit 77; }
done
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A sanitizer's settings of the test run do not belong to this build.
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
"$source/scripts/package" "$dir" >"$dir.log" 2>&1 || { cat "$dir.log"; echo "FAILED: scripts/package"; exit 1; }
deb=$(tail -1 "$dir.log")
[ -f "$deb" ] || { cat "$dir.log"; echo "FAILED: no .deb"; exit 1; }

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$dir.contents"
for file in /usr/bin/tickerlens /usr/bin/tickerlens-quoteserver /usr/bin/tickerlens-tabledump \
    /usr/share/tickerlens/data/stockmarkets.csv /usr/share/tickerlens/data/yahootags.csv \
    /usr/share/applications/tickerlens.desktop /usr/share/metainfo/org.tickerlens.Tickerlens.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/tickerlens.svg /usr/share/icons/hicolor/48x48/apps/tickerlens.png \
    /usr/share/icons/hicolor/256x256/apps/tickerlens.png /usr/share/man/man1/tickerlens.1.gz \
    /usr/share/man/man1/tickerlens-quoteserver.1.gz /usr/share/man/man1/tickerlens-tabledump.1.gz \
    /usr/lib/systemd/user/tickerlens-quoteserver.service /usr/lib/systemd/user/tickerlens-quoteserver.socket \
    /usr/share/doc/tickerlens/copyright \
    /usr/share/doc/tickerlens/changelog.gz; do
    grep -qx "$file" "$dir.contents" || fail "the package lacks $file"
done
while read -r stray; do
    fail "the package holds $stray"
done < <(grep -v -e '^/usr/bin/' -e '^/usr/share/' -e '^/usr/lib/systemd/user/' -e '/$' "$dir.contents")

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tickerlens ] || fail "Package is '$(field Package)'"
for library in libc6 libcurl4 libqt6widgets6 libstdc++6; do
    field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done
field Depends | grep -q 'qt6-qpa-plugins' || fail "Depends lacks Qt's platform plugins"
field Depends | grep -q 'init-system-helpers' || fail "Depends lacks the helper its maintainer scripts run"
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Section)" ] || fail "no Section"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tickerlens/changelog.gz | zcat | head -1)
case "$changelog" in
"tickerlens ($(field Version))"*) ;;
*) fail "the changelog's first entry is not this version: $changelog" ;;
esac

control=$(mktemp -d /tmp/tickerlens-control-XXXXXX)
trap 'rm -rf "$control"' EXIT
dpkg-deb --control "$deb" "$control"
for script in postinst postrm; do
    sh -n "$control/$script" || fail "$script is no valid shell script"
done
dpkg-deb -x "$deb" "$control/root"

# The maintainer scripts, run on the unpacked tree (DPKG_ROOT) as dpkg runs
# them: the socket is enabled for every user, never the service, and an
# earlier package's enabling of the service is taken back; a removal masks
# the socket, a reinstallation enables it again, a purge leaves nothing.
# First that earlier state, made with the earlier unit.
if command -v deb-systemd-helper >/dev/null; then
    export DPKG_MAINTSCRIPT_PACKAGE=tickerlens
    root=$control/root
    units=$root/usr/lib/systemd/user
    links=$root/etc/systemd/user
    enabled=$links/sockets.target.wants/tickerlens-quoteserver.socket
    mv "$units/tickerlens-quoteserver.service" "$control/service"
    printf '[Service]\nExecStart=/usr/bin/tickerlens-quoteserver\n[Install]\nWantedBy=default.target\n' \
        >"$units/tickerlens-quoteserver.service"
    DPKG_ROOT=$root deb-systemd-helper --user enable tickerlens-quoteserver.service
    mv "$control/service" "$units/tickerlens-quoteserver.service"
    [ -L "$links/default.target.wants/tickerlens-quoteserver.service" ] || fail "the earlier state could not be made"

    DPKG_ROOT=$root "$control/postinst" configure 0.1 || fail "postinst configure: exit $?"
    [ -L "$enabled" ] || fail "postinst does not enable the user socket for every user"
    [ -e "$links/default.target.wants/tickerlens-quoteserver.service" ] &&
        fail "postinst leaves the service enabled at every login"
    DPKG_ROOT=$root "$control/postrm" remove || fail "postrm remove: exit $?"
    [ "$(readlink "$links/tickerlens-quoteserver.socket")" = /dev/null ] || fail "postrm remove does not mask the socket"
    DPKG_ROOT=$root "$control/postinst" configure || fail "postinst configure (again): exit $?"
    [ -L "$enabled" ] && [ ! -e "$links/tickerlens-quoteserver.socket" ] ||
        fail "a reinstallation does not enable the socket again"
    DPKG_ROOT=$root "$control/postrm" remove && DPKG_ROOT=$root "$control/postrm" purge || fail "postrm purge: exit $?"
    left=$(find "$root/etc" "$root/var" -name '*tickerlens*' 2>/dev/null)
    [ -z "$left" ] || fail "postrm purge leaves $left"
    rm -rf "$root/etc" "$root/var"
    unset DPKG_MAINTSCRIPT_PACKAGE
fi

# The packaged (stripped) programs run, from wherever the tree is unpacked.
for program in tickerlens tickerlens-quoteserver tickerlens-tabledump; do
    "$control/root/usr/bin/$program" --version >/dev/null 2>&1 || fail "the packaged $program does not run"
done
"$control/root/usr/bin/tickerlens-tabledump" --summary PROGDIR:data/yahootags.csv 2>&1 | grep -q '^{"loadError":0,' ||
    fail "the packaged tabledump does not find its help tables"

lintian --no-tag-display-limit "$deb" >"$dir.lintian" 2>&1
grep -E '^[EW]: ' "$dir.lintian"
grep -q '^E: ' "$dir.lintian" && fail "lintian reports errors"

if [ "$failures" -gt 0 ]; then
    echo "package: $failures failures"
    exit 1
fi
echo "package: $(basename "$deb") passes ($(grep -c '^W: ' "$dir.lintian") lintian warnings)"
