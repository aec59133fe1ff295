#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks what the loader sees of the self-contained Linux release binary (or one of its shared
# libraries): no RUNPATH or RPATH (the vendor libraries are found the system's way); load-time
# dependencies only of the C library family and, for the tool, the two vendor libraries; no C++
# symbol in the dynamic symbol table (so a vendor library written in C++ never binds to our copy
# of the C++ runtime, jsoncpp or Boost); and its hardening: position-independent, full RELRO with
# immediate binding, a non-executable stack.
# Usage: check-linux-release-binary.sh FILE [NEEDED_LIBRARY...]
#   with NEEDED_LIBRARY the non-C libraries FILE must name (e.g. libHCUsbSDK.so libFPModule_SDK.so)
set -u
. "$(dirname "$0")/lib/checks.sh"
file=$1
shift
dynamic=$(readelf -d -W "$file") || { echo "FAIL cannot read $file"; exit 1; }
header=$(readelf -h -W "$file")
segments=$(readelf -l -W "$file")

check no-search-path "$(printf '%s\n' "$dynamic" | grep -o -E '\((RUNPATH|RPATH)\).*')" ""
c_library='^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2)$'
needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | LC_ALL=C sort)
check needed-beyond-the-c-library "$(printf '%s\n' "$needed" | grep -v -E "$c_library" | tr '\n' ' ')" \
  "$(printf '%s\n' "$@" | LC_ALL=C sort | sed '/^$/d' | tr '\n' ' ')"
# Defined, visible symbols: "name" per line, mangled.
exported=$(nm -D --defined-only "$file" | awk '{print $NF}')
check exports-no-cxx-symbol "$(printf '%s\n' "$exported" | grep -E '^(_Z|__cxa_|__gxx_|__dynamic_cast)' | head -n 5 | tr '\n' ' ')" ""

check position-independent "$(printf '%s\n' "$header" | awk '$1 == "Type:" {print $2}')" "DYN"
check full-relro "$(printf '%s\n' "$segments" | grep -c 'GNU_RELRO')" "1"
check immediate-binding "$(printf '%s\n' "$dynamic" | grep -c -E '\(FLAGS_1\).* NOW')" "1"
check non-executable-stack "$(printf '%s\n' "$segments" | awk '$1 == "GNU_STACK" {print $(NF-1)}')" "RW"
checks_done
