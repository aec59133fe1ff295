#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Shows under Wine what an administrator sees who puts vendor DLLs of the other target beside the
# tool: each Windows executable, in a folder of its own with the simulator's DLLs beside it, lists
# the card readers with the DLLs of its own target, and with either DLL of the other target it does
# not start: exit code 53, nothing on standard output or standard error.
# Usage: wrong_target_sdks_test.sh I686_BUILD_DIR X86_64_BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$root/tests/scripts/lib/checks.sh"
. "$root/scripts/lib/wine.sh"
declare -A build=([i686]=${1:?usage: wrong_target_sdks_test.sh I686_BUILD_DIR X86_64_BUILD_DIR} [x86_64]=${2:?})
for arch in i686 x86_64; do
  for file in app/enrolment-reader.exe simulator/card/HCUsbSDK.dll simulator/fingerprint/FPModule_SDK.dll; do
    [ -f "${build[$arch]}/$file" ] || { echo "no ${build[$arch]}/$file (scripts/build-windows.sh): skipped"; exit 77; }
  done
done
command -v wineserver >/dev/null || { echo "Wine is missing (scripts/install-deps.sh --windows): skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-wrong-target.XXXXXX")
cleanup() {
  wine_prefix_stop
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/prefix"
wine_prefix_start "$work/prefix" "${ENROLMENT_READER_WINE_PREFIX_TEMPLATE:-}"
card_listing='{"devices":[{"description":"Simulated card reader","id":"1-SIM0001","type":"card",'
card_listing+='"vendor":"Simulator (no real reader)"}]}'

# run_with EXE_ARCH CARD_SDK_ARCH FINGERPRINT_SDK_ARCH: "exit code|standard output|standard error"
# of `--list card` by the executable of the first target with the simulator DLLs of the others.
run_with() {
  local folder=$work/$1-$2-$3 status=0
  mkdir "$folder"
  cp "${build[$1]}/app/enrolment-reader.exe" "$folder/"
  cp "${build[$2]}/simulator/card/HCUsbSDK.dll" "${build[$3]}/simulator/fingerprint/FPModule_SDK.dll" "$folder/"
  WINEPATH='' "$(wine_loader "$1")" "$folder/enrolment-reader.exe" --list card >"$folder/out" 2>"$folder/err" || status=$?
  echo "$status|$(tr -d '\r' <"$folder/out")|$(cat "$folder/err")"
}

check "i686 with the i686 DLLs lists the simulated reader" "$(run_with i686 i686 i686)" "0|$card_listing|"
check "x86_64 with the x86_64 DLLs lists the simulated reader" "$(run_with x86_64 x86_64 x86_64)" "0|$card_listing|"
for pair in "i686 x86_64 x86_64" "i686 x86_64 i686" "i686 i686 x86_64" "x86_64 i686 i686" "x86_64 i686 x86_64"; do
  read -r exe card fingerprint <<<"$pair"
  check "$exe with an $card HCUsbSDK.dll and an $fingerprint FPModule_SDK.dll does not start, silently" \
    "$(run_with "$exe" "$card" "$fingerprint")" "53||"
done
checks_done
