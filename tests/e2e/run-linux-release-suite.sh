#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Runs the end-to-end suite against the Linux release binary, which records no library search
# path: the simulator libraries of the release build reach it through LD_LIBRARY_PATH, as the
# vendor's would on a user's machine.
# Usage: run-linux-release-suite.sh E2E_TESTS_PROGRAM LINUX_RELEASE_BUILD_DIR
set -euo pipefail
suite=$1 build=$2
exe=$build/app/enrolment-reader
[ -x "$exe" ] || { echo "skipped: no Linux release build at $exe (run scripts/build-linux-release.sh)" >&2; exit 77; }
export LD_LIBRARY_PATH="$build/simulator/card:$build/simulator/fingerprint${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ENROLMENT_READER_E2E_EXE=$exe
exec "$suite" --gtest_brief=1
