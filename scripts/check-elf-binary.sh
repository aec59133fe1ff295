#!/usr/bin/env bash
# Checks how a Linux build of enrolment-reader finds the vendor SDK libraries: both named as
# load-time dependencies, found through DT_RUNPATH (which LD_LIBRARY_PATH overrides, so any
# library of the same interface can replace them) and never DT_RPATH, and no empty search path
# entry (which the loader would read as the current directory).
# Usage: check-elf-binary.sh EXE
set -u
dynamic=$(readelf -d "$1") || { echo "FAIL cannot read $1"; exit 1; }
pass=0 fail=0
expect() { if eval "$2"; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1"; fi; }
for library in libHCUsbSDK.so libFPModule_SDK.so; do
  expect "needs $library" "printf '%s' \"\$dynamic\" | grep -q 'NEEDED.*\[$library\]'"
done
expect "has a RUNPATH" "printf '%s' \"\$dynamic\" | grep -q '(RUNPATH)'"
expect "has no RPATH" "! printf '%s' \"\$dynamic\" | grep -q '(RPATH)'"
runpath=$(printf '%s\n' "$dynamic" | sed -n 's/.*Library runpath: \[\(.*\)\]/\1/p')
expect "no empty RUNPATH entry in '$runpath'" "! printf '%s' \"\$runpath\" | grep -q -E '(^:|::|:$)'"
echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
