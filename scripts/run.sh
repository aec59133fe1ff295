#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Installs what is missing, builds the Linux tool against the reader simulator and runs it with
# the given arguments, e.g.: scripts/run.sh --list card
# Standard output carries the tool's document alone. Each stage says on standard error what it
# does; when one fails, the last 40 lines of its output and its exit code follow, and this
# script ends with that code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
output=$(mktemp "${TMPDIR:-/tmp}/enrolment-reader-run.XXXXXX")
trap 'rm -f "$output"' EXIT

stage() {  # description command...
  local description=$1 status=0
  shift
  echo "$description" >&2
  "$@" >"$output" 2>&1 </dev/null || status=$?
  [ "$status" -eq 0 ] && return 0
  tail -n 40 "$output" >&2
  echo "run.sh: failed with exit code $status (above: the last 40 lines of its output)" >&2
  exit "$status"
}

build() {
  cmake --preset default && cmake --build --preset default --target enrolment-reader
}

stage "installing what is missing…" "$root/scripts/install-deps.sh"
stage "building… (the first build takes a few minutes)" build
rm -f "$output"
trap - EXIT
exec "$root/build/default/app/enrolment-reader" "$@"
