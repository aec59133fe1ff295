#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks what the loader sees of the self-contained Linux release binary (or one of its shared
libraries): no RUNPATH or RPATH (the vendor libraries are found the system's way); load-time
dependencies only of the C library family and, for the tool, the two vendor libraries; no C++
symbol in the dynamic symbol table (so a vendor library written in C++ never binds to our copy of
the C++ runtime, jsoncpp or Boost); and its hardening: position-independent, full RELRO with
immediate binding, a non-executable stack.

Usage: check_linux_release_binary.py FILE [NEEDED_LIBRARY...]
  with NEEDED_LIBRARY the non-C libraries FILE must name (e.g. libHCUsbSDK.so libFPModule_SDK.so)"""
import re
import subprocess
import sys

from binary_checks import Checks, bracketed, dynamic_section, readelf

C_LIBRARY = re.compile(r"libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2")
CXX_SYMBOL = re.compile(r"_Z|__cxa_|__gxx_|__dynamic_cast")


def main():
    path, needed_libraries = sys.argv[1], sys.argv[2:]
    dynamic = dynamic_section(path)
    segments = [line.split() for line in readelf("--segments", path).splitlines() if line.startswith("  ")]
    checks = Checks()
    checks.check("no-search-path", [(tag, value) for tag, value in dynamic if tag in ("RUNPATH", "RPATH")], [])
    needed = sorted(bracketed(value) for tag, value in dynamic if tag == "NEEDED")
    checks.check("needed-beyond-the-c-library", [name for name in needed if not C_LIBRARY.fullmatch(name)],
                 sorted(needed_libraries))
    # Defined, visible symbols, mangled.
    exported = [line.split()[-1] for line in subprocess.run(["nm", "-D", "--defined-only", path], check=True,
                                                            capture_output=True, text=True).stdout.splitlines()]
    checks.check("exports-no-cxx-symbol", [name for name in exported if CXX_SYMBOL.match(name)][:5], [])

    checks.check("position-independent", re.findall(r"^ *Type: +(\w+)", readelf("--file-header", path), re.MULTILINE),
                 ["DYN"])
    checks.check("full-relro", sum(1 for fields in segments if fields[0] == "GNU_RELRO"), 1)
    checks.check("immediate-binding", sum(1 for tag, value in dynamic if tag == "FLAGS_1" and " NOW" in value), 1)
    checks.check("non-executable-stack", [fields[-2] for fields in segments if fields[0] == "GNU_STACK"], ["RW"])
    return checks.done()


if __name__ == "__main__":
    sys.exit(main())
