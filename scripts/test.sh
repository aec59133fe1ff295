#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# The test command: installs what is missing, builds every target and runs every test and check
# through CTest; docs/development.md ("The test command") says what runs side by side, and which
# skipped tests fail it (tests/check_skips.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --windows --release
# One test more than there are cores: many of them wait on a child process much of the time.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(( $(nproc) + 1 ))}
logs=$root/build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A jobs=()
# A failure stops the jobs still running.
trap 'kill "${jobs[@]}" 2>/dev/null || true' EXIT

# Runs the command in the background, its output in build/test-logs/NAME.log.
start_job() {  # name command...
  local name=$1
  shift
  echo "test: $name started" >&2
  "$@" >"$logs/$name.log" 2>&1 &
  jobs[$name]=$!
}

# Waits for the job, prints its log, and fails with it.
finish_job() {  # name
  local status=0 begin=$SECONDS
  wait "${jobs[$1]}" || status=$?
  echo "test: ==== $1 (waited $(( SECONDS - begin )) s, exit $status) ====" >&2
  cat "$logs/$1.log"
  unset "jobs[$1]"
  [ "$status" -eq 0 ] || { echo "test: ERROR: $1 failed (exit $status)" >&2; exit "$status"; }
}

start_job windows scripts/build-windows.sh
start_job linux-release scripts/build-linux-release.sh
start_job sanitize nice -n 10 cmake --workflow --preset sanitize
start_job fuzz nice -n 10 cmake --workflow --preset fuzz
cmake --preset default
cmake --build --preset default
finish_job windows
finish_job linux-release
status=0
cmake --workflow --preset all || status=$?
finish_job sanitize
finish_job fuzz
[ "$status" -eq 0 ] || exit "$status"
# Sources of no known commit (an archive without git metadata) cannot be released: the tests
# that need the commit skip.
. "$root/scripts/lib/source-identity.sh"
read_source_identity "$root"
commit_unknown=()
if [ "$source_commit" = unknown ]; then
  echo "test: the release tests skipped, the sources have no known commit ($source_unknown_because)" >&2
  commit_unknown=(--commit-unknown)
fi
/usr/bin/python3 -B "$root/tests/check_skips.py" "${commit_unknown[@]}" build/default build/sanitize build/fuzz
echo "test: every test passed in $SECONDS s" >&2
