#!/usr/bin/env bash
# The table fuzzer as a test of its own (label fuzz): scripts/fuzz-table with
# FUZZ_WORKERS processes at once (default 2) for as long as makes
# FUZZ_SECONDS (default 30) of fuzzing together, and two seconds more for
# each, which reads the corpus on its own: it takes less time beside the
# other tests and runs about as many inputs as one process did in
# FUZZ_SECONDS (from the seed corpus, 2 x 16 s ran 92% as many as 1 x 30 s
# on a loaded machine). Its whole log is
# build-fuzz-table/fuzz.log; its summary, the one line it prints, is also
# kept in build-fuzz-table/fuzz.result.
# Exit: 0 passed, 77 skipped (no clang), else 1 with the end of the log.
set -u
source=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$source/build-fuzz-table"
result=$source/build-fuzz-table/fuzz.result
say() { echo "$1" | tee "$result"; }
command -v clang++ >/dev/null || { say "fuzz: skipped, clang++ is missing"; exit 77; }
workers=${FUZZ_WORKERS:-2}
seconds=$(( (${FUZZ_SECONDS:-30} + workers - 1) / workers + 2 ))
log=$source/build-fuzz-table/fuzz.log
if ! "$source/scripts/fuzz-table" "$seconds" "$workers" >"$log" 2>&1; then
    tail -40 "$log"
    say "fuzz: FAILED (log: $log)"
    exit 1
fi
# Each worker ends with "Done N runs in S second(s)".
runs=$(awk '/^Done [0-9]+ runs/ { total += $2 } END { print total + 0 }' "$log")
say "fuzz: $workers x $seconds s, $runs runs (log: $log)"
