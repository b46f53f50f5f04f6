#!/usr/bin/env bash
# The shipped programs hold no test knob: no global name that the
# test-support library defines is defined in any of them.
#   tests/knobs_test.sh LIBTESTSUPPORT.a PROGRAM...
set -euo pipefail
library=$1
shift
defined() { nm --defined-only -g "$1" | awk '$2 ~ /^[TDBR]$/ { print $3 }' | sort -u; }
knobs=$(defined "$library")
if [ -z "$knobs" ]; then
    echo "no names found in $library" >&2
    exit 1
fi
echo "names of the test-support library: $(c++filt <<<"$knobs" | tr '\n' ' ')"
status=0
for program in "$@"; do
    held=$(comm -12 <(defined "$program") <(echo "$knobs"))
    if [ -n "$held" ]; then
        echo "$program holds: $(c++filt <<<"$held" | tr '\n' ' ')" >&2
        status=1
    else
        echo "$program: none"
    fi
done
exit $status
