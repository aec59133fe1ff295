# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# The pass/fail harness of the check scripts (source it; it defines functions only). Each check
# counts as passed or failed and says "FAIL name" with what it found; checks_done prints
# "N passed, M failed" and returns 1 when one failed.
CHECKS_PASSED=0
CHECKS_FAILED=0
CHECK_OUTPUT=""

check_failed() {  # name detail...
  CHECKS_FAILED=$((CHECKS_FAILED + 1))
  echo "FAIL $1"
  shift
  [ $# -eq 0 ] || printf '%s\n' "$@" | sed '/^$/d; s/^/  /'
}

check() {  # name got want
  if [ "$2" = "$3" ]; then
    CHECKS_PASSED=$((CHECKS_PASSED + 1))
  else
    check_failed "$1" "want: $3" "got:  $2"
  fi
}

# Runs a command; passes on the exit status wanted: a number, or "fail" for any but 0. Its
# output stays in CHECK_OUTPUT for further checks.
check_run() {  # name want command...
  local name=$1 want=$2 status=0
  shift 2
  CHECK_OUTPUT=$("$@" 2>&1) || status=$?
  if [ "$status" = "$want" ] || { [ "$want" = fail ] && [ "$status" != 0 ]; }; then
    CHECKS_PASSED=$((CHECKS_PASSED + 1))
  else
    check_failed "$name: exit status $status, want $want" "$CHECK_OUTPUT"
  fi
}

# Passes when TEXT has a line that the extended regular expression matches.
check_contains() {  # name text regex
  # A here-string, not a pipe: grep -q stops at the first match, and under pipefail the writer it
  # leaves behind would fail the check.
  if grep -q -E -- "$3" <<<"$2"; then
    CHECKS_PASSED=$((CHECKS_PASSED + 1))
  else
    check_failed "$1" "want a line matching: $3" "in:" "$2"
  fi
}

checks_done() {
  echo "$CHECKS_PASSED passed, $CHECKS_FAILED failed"
  [ "$CHECKS_FAILED" = 0 ]
}
