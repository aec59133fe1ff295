#!/usr/bin/env bash
# Runs the end-to-end suite against a Windows build of the tool under Wine.
# Usage: run-windows-suite.sh ARCH E2E_TESTS_PROGRAM WINDOWS_BUILD_DIR [ARGUMENT...]
#   ARCH is i686 or x86_64; the program is the native build's e2e_tests (or another program that
#   reads the variables exported below), run with the arguments (default: --gtest_brief=1).
# One Wine prefix is made for the run and one wineserver serves the whole suite.
set -euo pipefail
arch=$1 suite=$2 build=$3
shift 3
[ $# -gt 0 ] || set -- --gtest_brief=1
# Debian's 64-bit Wine loader, called directly: a run takes 0.16 s through it, 0.25 s through the
# `wine` wrapper. Elsewhere (or with another path given here) the commands on the PATH serve.
wine64_loader=${ENROLMENT_READER_WINE64_LOADER:-/usr/lib/wine/wine64}
exe="$build/app/enrolment-reader.exe"

[ -f "$exe" ] || { echo "error: no Windows build at $exe (run scripts/build-windows.sh)" >&2; exit 1; }
case "$arch" in
  i686) wine=$(command -v wine || true) ;;
  x86_64) wine=$wine64_loader; [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true) ;;
  *) echo "error: unknown architecture $arch" >&2; exit 2 ;;
esac
[ -n "$wine" ] || { echo "error: Wine is not installed (scripts/install-deps.sh --windows)" >&2; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-wine-$arch-XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
}
trap stop EXIT

start=$(date +%s%N)
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
echo "wine prefix ready in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2

# The simulator DLLs are never packed beside the exe; the suite puts them on the search path.
export WINEPATH="$(winepath -w "$build/simulator/card" 2>/dev/null);$(winepath -w "$build/simulator/fingerprint" 2>/dev/null)"
export ENROLMENT_READER_E2E_EXE=$exe ENROLMENT_READER_E2E_LAUNCHER=$wine ENROLMENT_READER_E2E_WINDOWS=1
export ENROLMENT_READER_E2E_WINDOWS_BUILD=$build

start=$(date +%s%N)
status=0
"$suite" "$@" || status=$?
echo "suite under Wine ($arch) ran in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
exit $status
