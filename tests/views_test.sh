#!/usr/bin/env bash
# The two views stand side by side on one presentation layer: neither
# includes the other's headers (nor the other's toolkit), neither compares
# class names (what an object is comes from the model's kind), and nothing
# in the product but the views includes the presentation layer's header.
#   tests/views_test.sh SOURCE_DIR
set -euo pipefail
root=$1
status=0
check() { # message, then grep's arguments: any line found fails
    local message=$1
    shift
    if found=$(grep -rnE "$@"); then
        echo "$message:" >&2
        echo "$found" >&2
        status=1
    fi
}
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
check "the desktop view includes the terminal view" "$include[<\"](tuiview\.h|curses\.h|ncurses)" "$root/platform/qt"
check "the terminal view includes the desktop view" "$include[<\"](qtview\.h|widgets\.h|cells\.h|Q[A-Za-z]+)" \
    "$root/platform/tui"
check "a view compares class names" "Platform_ClassName|MUIC_" "$root/platform/qt" "$root/platform/tui"
check "the presentation layer is included outside the views" "$include[<\"]platform/present\.h" \
    "$root/app" "$root/ui" "$root/quotes" "$root/table" "$root/state" "$root/tools" "$root/platform/src"/*.cpp \
    "$root/platform/src"/*.h
[ $status -ne 0 ] || echo "the views share the presentation layer and nothing else"
exit $status
