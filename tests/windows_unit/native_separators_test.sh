#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# The Windows separator seam (app/platform/native_separators_windows.cpp) alone: compiled with
# native_separators_test.cpp by ARCH's mingw-w64 compiler into a scratch folder, and run under
# Wine. Wine's AddDllDirectory takes either separator, so the end-to-end suite passes with a "/"
# left unchanged; only the seam's own test shows it.
# Usage: run-windows-suite.sh ARCH native_separators_test.sh WINDOWS_BUILD_DIR ARCH
#   (the suite script makes the Wine prefix and names the loader). Exits 77 when the compiler or
#   Wine is missing.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: run-windows-suite.sh ARCH $0 WINDOWS_BUILD_DIR ARCH" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd -P)
root=$(cd "$here/../.." && pwd -P)
compiler=$1-w64-mingw32-g++-posix
wine=${ENROLMENT_READER_E2E_LAUNCHER:-}
if ! command -v "$compiler" >/dev/null || [ -z "$wine" ]; then
  echo "skipped: needs $compiler and the Windows suite's Wine setup (tests/e2e/run-windows-suite.sh)" >&2
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-native-separators.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$compiler" -std=c++17 -O1 -Wall -Wextra -Werror -static -I "$root" -o "$work/native_separators_test.exe" \
  "$here/native_separators_test.cpp" "$root/app/platform/native_separators_windows.cpp"
"$wine" "$work/native_separators_test.exe"
