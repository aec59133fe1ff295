#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the fuzz preset and runs every libFuzzer target for as long as asked, each on several
# processes, from the seed corpus and the regression cases of the repository. What the targets
# find goes to a scratch folder (printed at the end); the repository's corpus is left as it is.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [PROCESSES_PER_TARGET]   (defaults: 600 and 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600} processes=${2:-2}
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-fuzz-XXXXXX")
status=0
pids=()
for target in command_line scenario; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp tests/fuzz/corpus/$target/* tests/fuzz/regressions/$target/* "$work/$target/corpus/"
  (cd "$work/$target" &&
    "$root/build/fuzz/tests/fuzz/$target" -fork="$processes" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target/findings/" corpus >"$work/$target/log.txt" 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

for target in command_line scenario; do
  # In fork mode each line "#N: cov: ..." counts the executions of all processes so far.
  executions=$(grep -Eo '^#[0-9]+' "$work/$target/log.txt" | tail -1 | tr -d '#')
  findings=$(find "$work/$target/findings" -type f | wc -l)
  echo "$target: ${executions:-0} executions in $seconds s on $processes processes, $findings findings"
done
echo "corpus, findings and logs: $work"
exit $status
