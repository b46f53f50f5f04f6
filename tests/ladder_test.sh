#!/usr/bin/env bash
# No module includes a header of a module above it in the ladder
# (platform <- state <- table <- quotes <- ui <- app), so a back edge cannot
# come in through an include while the links stay in order.
#   tests/ladder_test.sh SOURCE_DIR
set -euo pipefail
root=$1
ladder=(platform state table quotes ui app)
status=0
for ((i = 0; i < ${#ladder[@]} - 1; i++)); do
    module=${ladder[i]}
    higher=$(IFS='|'; echo "${ladder[*]:i+1}")
    if found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($higher)/" "$root/$module"); then
        echo "$module includes a module above it:" >&2
        echo "$found" >&2
        status=1
    fi
done
[ $status -ne 0 ] || echo "every module includes only modules below it"
exit $status
