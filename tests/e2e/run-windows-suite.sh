#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Runs the end-to-end suite against a Windows build of the tool under Wine.
# Usage: run-windows-suite.sh ARCH E2E_TESTS_PROGRAM WINDOWS_BUILD_DIR [ARGUMENT...]
#   ARCH is i686 or x86_64; the program is the native build's e2e_tests (or another program that
#   reads the variables exported below), run with the arguments (default: --gtest_brief=1).
# One Wine prefix is made for the run (a copy of the one in ENROLMENT_READER_WINE_PREFIX_TEMPLATE,
# when that names a folder for it) and one wineserver serves the whole suite. Exits 77 (skipped)
# without the build or without Wine.
set -euo pipefail
arch=$1 suite=$2 build=$3
shift 3
[ $# -gt 0 ] || set -- --gtest_brief=1
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/wine.sh"
exe="$build/app/enrolment-reader.exe"

[ -f "$exe" ] || { echo "skipped: no Windows build at $exe (run scripts/build-windows.sh)" >&2; exit 77; }
wine=$(wine_loader "$arch") || exit 77

trap wine_prefix_stop EXIT
start=$(date +%s%N)
wine_prefix_start "$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-wine-$arch-XXXXXX")" "${ENROLMENT_READER_WINE_PREFIX_TEMPLATE:-}"
echo "wine prefix ready in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2

wine_simulator_path "$build"
export ENROLMENT_READER_E2E_EXE=$exe ENROLMENT_READER_E2E_LAUNCHER=$wine ENROLMENT_READER_E2E_WINDOWS=1
# Wine's own DLLs for ARCH, where ENROLMENT_READER_WINE_DLLS does not name another folder: the files
# of the system DLLs a program loads.
case "$arch" in
  i686) wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows ;;
  x86_64) wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows ;;
esac
export ENROLMENT_READER_E2E_WINDOWS_BUILD=$build
export ENROLMENT_READER_E2E_WINE_DLLS=${ENROLMENT_READER_WINE_DLLS:-$wine_dlls}

start=$(date +%s%N)
status=0
"$suite" "$@" || status=$?
echo "suite under Wine ($arch) ran in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
exit $status
