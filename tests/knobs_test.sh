#!/usr/bin/env bash
# The shipped programs hold no test knob and no inspector that only tests
# call: no global name that the test-support library defines is defined in
# any of them, and each name of the list below is one the test-support
# library defines (so that none can move back into the layer unseen).
#   tests/knobs_test.sh LIBTESTSUPPORT.a PROGRAM...
set -euo pipefail
library=$1
shift
only_for_tests=(
    Platform_WithholdLibrary Platform_SetLibraryVersion Platform_LibraryLog Platform_OpenLibraryCount
    Platform_FailClass Platform_Reset Input_SetIdleHandler
    Platform_FindMenuItem Platform_CycleChain Platform_NotifyCount Platform_Notification Platform_LiveObjects
    Platform_LastRequest Platform_BeepCount Input_Flush Input_QueueRequesterAnswer Platform_SetTimerSecond
    SetQuoteFallbackHost
)
defined() { nm --defined-only -g "$1" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort -u; }
bare() { c++filt | sed 's/(.*//' | sort -u; } # a function's name without its parameters
knobs=$(defined "$library")
if [ -z "$knobs" ]; then
    echo "no names found in $library" >&2
    exit 1
fi
echo "names of the test-support library: $(c++filt <<<"$knobs" | tr '\n' ' ')"
status=0
missing=$(comm -23 <(printf '%s\n' "${only_for_tests[@]}" | sort -u) <(bare <<<"$knobs"))
if [ -n "$missing" ]; then
    echo "not defined by the test-support library: $(tr '\n' ' ' <<<"$missing")" >&2
    status=1
fi
for program in "$@"; do
    names=$(defined "$program")
    held=$(comm -12 <(echo "$names") <(echo "$knobs"))
    named=$(comm -12 <(bare <<<"$names") <(printf '%s\n' "${only_for_tests[@]}" | sort -u))
    if [ -n "$held$named" ]; then
        echo "$program holds: $(c++filt <<<"$held" | tr '\n' ' ')$(tr '\n' ' ' <<<"$named")" >&2
        status=1
    else
        echo "$program: none"
    fi
done
exit $status
