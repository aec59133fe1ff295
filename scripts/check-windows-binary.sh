#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks what the Windows loader sees of a Windows build: enrolment-reader.exe has the windowed
# subsystem, imports the fingerprint SDK by ordinal only and the card SDK by its names, and
# needs at load time no DLL beyond KERNEL32, the C runtime and the two vendor libraries
# (the C++ runtime, jsoncpp and Boost are linked in), is hardened and carries no link time; the simulator DLLs export exactly what the vendor's do.
# The calls, names and ordinals, are those of the SDKs' lists (readers/card/usb_sdk_calls.h,
# readers/fingerprint/fpm_sdk_calls.h), read here as the build reads them.
# Usage: check-windows-binary.sh OBJDUMP WINDOWS_BUILD_DIR
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/checks.sh"
export TZ=UTC
objdump=$1 build=$2
exe=$build/app/enrolment-reader.exe
dump=$("$objdump" -p "$exe") || { echo "FAIL cannot read $exe"; exit 1; }

# What the lists give, sorted and each followed by a blank: the card calls' names, the
# fingerprint calls' ordinals.
card_calls=$(sed -n 's/^USB_SDK_CALL([^,]*, *\([A-Za-z_][A-Za-z0-9_]*\) *,.*/\1/p' "$root/readers/card/usb_sdk_calls.h" |
  sort | tr '\n' ' ')
fingerprint_ordinals=$(sed -n 's/^FPM_SDK_CALL( *\([0-9][0-9]*\) *,.*/\1/p' "$root/readers/fingerprint/fpm_sdk_calls.h" |
  sort -n | tr '\n' ' ')
{ [ -n "$card_calls" ] && [ -n "$fingerprint_ordinals" ]; } || { echo "FAIL cannot read the SDKs' lists of calls"; exit 1; }

check subsystem "$(printf '%s\n' "$dump" | awk '$1 == "Subsystem" {print $2, $3, $4}')" "00000002 (Windows GUI)"

# Hardening: relocatable at a random base (high entropy on 64-bit), data pages not executable.
hardening="DYNAMIC_BASE NX_COMPAT"
if printf '%s\n' "$dump" | grep -q '^Magic.*PE32+'; then hardening="HIGH_ENTROPY_VA $hardening"; fi
check hardening "$(printf '%s\n' "$dump" | sed -n '/^DllCharacteristics/,/^[A-Z]/p' | grep -o -w -E 'HIGH_ENTROPY_VA|DYNAMIC_BASE|NX_COMPAT' | tr '\n' ' ')" "$hardening "
check no-link-time "$(printf '%s\n' "$dump" | sed -n 's/^Time\/Date\t*//p' | head -n 1)" "Thu Jan  1 00:00:00 1970"

# The import entries of one DLL, one a line: "<ordinal> <none>" for an import by ordinal (its
# lookup entry has the top bit set and the ordinal in its low 16 bits), "<hint> <name>" else.
imports() {
  printf '%s\n' "$dump" | awk -v dll="$1" '
    function hex(text,   value, i) {
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    /^\tDLL Name: / { inside = ($3 == dll); next }
    /^$/ { inside = 0 }
    inside && /^\t[0-9a-f]+\t/ {
      entry = $1
      if (length(entry) >= 8 && substr(entry, 1, 1) == "8") print hex(substr(entry, length(entry) - 3)), $3
      else print $2, $3
    }'
}
fp=$(imports FPModule_SDK.dll)
check fingerprint-ordinals "$(printf '%s\n' "$fp" | awk '{print $1}' | sort -n | tr '\n' ' ')" "$fingerprint_ordinals"
check fingerprint-no-names "$(printf '%s\n' "$fp" | awk '$2 != "<none>"' | tr '\n' ' ')" ""
usb=$(imports HCUsbSDK.dll)
check card-names "$(printf '%s\n' "$usb" | awk '{print $NF}' | sort | tr '\n' ' ')" "$card_calls"

# Load-time imports: KERNEL32 with the api-ms-win-core sets it forwards, the C runtime and the two
# vendor DLLs, and nothing delay-loaded.
allowed='^(KERNEL32|msvcrt|api-ms-win-core-[a-z0-9-]+|HCUsbSDK|FPModule_SDK)\.dll$'
others=$(printf '%s\n' "$dump" | awk '/^\tDLL Name: / {print $3}' | grep -v -i -E "$allowed" | tr '\n' ' ')
check only-kernel32-runtime-and-vendor-dlls "$others" ""
check no-delay-loaded-dlls "$(printf '%s\n' "$dump" | awk '/Delay Import Directory$/ {print ($3 ~ /^0+$/ && $4 ~ /^0+$/) ? "none" : $3 " " $4}')" none

# Exports of a DLL: "ordinals: ..." from its export address table, then its names.
exports() {
  "$objdump" -p "$1" | awk '
    /^Export Address Table -- / { table = "ordinals"; next }
    /^\[Ordinal\/Name Pointer\] Table/ { table = "names"; next }
    /^$/ { table = "" }
    table == "ordinals" && /\+base\[/ { sub(/.*\+base\[ */, ""); sub(/\].*/, ""); ordinals = ordinals $0 " " }
    table == "names" && /^\t\[/ { names = names $NF " " }
    END { print "ordinals: " ordinals "names: " names }'
}
check simulator-fingerprint-exports "$(exports "$build/simulator/fingerprint/FPModule_SDK.dll")" \
  "ordinals: ${fingerprint_ordinals}names: "
check simulator-card-exports "$(exports "$build/simulator/card/HCUsbSDK.dll" | sed 's/.*names: //')" "$card_calls"

checks_done
