#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks how a Linux build of enrolment-reader finds the vendor SDK libraries: both named as
# load-time dependencies, found through DT_RUNPATH (which LD_LIBRARY_PATH overrides, so any
# library of the same interface can replace them) and never DT_RPATH, and no empty search path
# entry (which the loader would read as the current directory).
# Usage: check-elf-binary.sh EXE
set -u
. "$(dirname "$0")/lib/checks.sh"
dynamic=$(readelf -d "$1") || { echo "FAIL cannot read $1"; exit 1; }
count() { printf '%s\n' "$dynamic" | grep -c -E -- "$1"; }
for library in libHCUsbSDK.so libFPModule_SDK.so; do
  check "needs $library" "$(count "NEEDED.*\\[$library\\]")" 1
done
check "has a RUNPATH" "$(count '\(RUNPATH\)')" 1
check "has no RPATH" "$(count '\(RPATH\)')" 0
runpath=$(printf '%s\n' "$dynamic" | sed -n 's/.*Library runpath: \[\(.*\)\]/\1/p')
check "no empty RUNPATH entry in '$runpath'" "$(printf '%s\n' "$runpath" | grep -c -E '(^:|::|:$)')" 0
checks_done
