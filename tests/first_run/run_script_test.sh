#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# scripts/run.sh as a new user sees it: one line per stage on standard error, the end of a failed
# stage's output with its exit code, and on standard output the tool's document alone. Runs a
# copy of the script in a scratch tree whose install script and cmake are stand-ins that print on
# both streams, and whose built tool is the real one.
# Usage: run_script_test.sh RUN_SCRIPT TOOL
set -u
run_script=$1 tool=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/tree/build/default/app" "$work/bin"
cp "$run_script" "$work/tree/scripts/run.sh"
ln -s "$tool" "$work/tree/build/default/app/enrolment-reader"

# shellcheck disable=SC2016 # the stand-in expands them
# A stand-in that prints LINES numbered lines (odd ones on standard error), then exits with STATUS.
stand_in() {  # path name lines status
  printf '#!/bin/sh\nfor i in $(seq 1 %s); do\n  if [ $((i %% 2)) = 1 ]; then echo "%s $i" >&2; else echo "%s $i"; fi\ndone\nexit %s\n' \
    "$3" "$2" "$2" "$4" >"$1"
  chmod +x "$1"
}
# shellcheck disable=SC2016 # the stand-in expands them
# cmake: --preset configures, --build builds; each with its own lines and status.
fake_cmake() {  # configure-lines configure-status build-lines build-status
  stand_in "$work/bin/configure" configure "$1" "$2"
  stand_in "$work/bin/build" build "$3" "$4"
  printf '#!/bin/sh\ncase "$1" in\n  --preset) exec "%s/bin/configure" ;;\n  --build) exec "%s/bin/build" ;;\nesac\nexit 99\n' \
    "$work" "$work" >"$work/bin/cmake"
  chmod +x "$work/bin/cmake"
}
numbered() { seq "$2" "$3" | sed "s/^/$1 /"; }

install_line="installing what is missing…"
build_line="building… (the first build takes a few minutes)"
list_card='{"devices":[{"description":"Simulated card reader","id":"1-SIM0001","type":"card","vendor":"Simulator (no real reader)"}]}'
pass=0 fail=0
check() {  # name want-status want-stdout-file want-stderr-file arguments...
  local name=$1 want_status=$2 want_stdout=$3 want_stderr=$4 status=0
  shift 4
  env -u ENROLMENT_READER_SIM_SCENARIO -u ENROLMENT_READER_SIM_TRACE PATH="$work/bin:$PATH" \
    "$work/tree/scripts/run.sh" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" = "$want_status" ] && cmp -s "$want_stdout" "$work/stdout" && cmp -s "$want_stderr" "$work/stderr"; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $name: exit status $status (want $want_status)"
    diff "$want_stdout" "$work/stdout" | sed 's/^/  stdout: /'
    diff "$want_stderr" "$work/stderr" | sed 's/^/  stderr: /'
  fi
}
: >"$work/nothing"

stand_in "$work/tree/scripts/install-deps.sh" install 50 7
fake_cmake 3 0 45 0
{ echo "$install_line"; numbered install 11 50; echo "run.sh: failed with exit code 7 (above: the last 40 lines of its output)"; } \
  >"$work/want-stderr"
check "a failed install" 7 "$work/nothing" "$work/want-stderr" --list card

stand_in "$work/tree/scripts/install-deps.sh" install 5 0
fake_cmake 3 0 45 1
{ echo "$install_line"; echo "$build_line"; numbered build 6 45; echo "run.sh: failed with exit code 1 (above: the last 40 lines of its output)"; } \
  >"$work/want-stderr"
check "a failed build" 1 "$work/nothing" "$work/want-stderr" --list card

fake_cmake 2 3 0 0
{ echo "$install_line"; echo "$build_line"; numbered configure 1 2; echo "run.sh: failed with exit code 3 (above: the last 40 lines of its output)"; } \
  >"$work/want-stderr"
check "a failed configure" 3 "$work/nothing" "$work/want-stderr" --list card

fake_cmake 3 0 45 0
printf '%s\n%s\n' "$install_line" "$build_line" >"$work/want-stderr"
printf '%s\n\n' "$list_card" >"$work/want-stdout"
check "stages that print, then the tool" 0 "$work/want-stdout" "$work/want-stderr" --list card
printf '%s\n\n' '{"error_code":2,"error_message":"Cannot find device with id 7-7"}' >"$work/want-stdout"
check "the tool's failure" 2 "$work/want-stdout" "$work/want-stderr" --capture 7-7

echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
