#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks how a Linux build of enrolment-reader finds the vendor SDK libraries: both named as
load-time dependencies, found through DT_RUNPATH (which LD_LIBRARY_PATH overrides, so any library
of the same interface can replace them) and never DT_RPATH, and no empty search path entry (which
the loader would read as the current directory).

Usage: check_elf_binary.py EXE"""
import sys

from binary_checks import Checks, bracketed, dynamic_section


def main():
    dynamic = dynamic_section(sys.argv[1])
    checks = Checks()
    needed = [bracketed(value) for tag, value in dynamic if tag == "NEEDED"]
    for library in ("libHCUsbSDK.so", "libFPModule_SDK.so"):
        checks.check(f"needs {library}", needed.count(library), 1)
    runpaths = [bracketed(value) for tag, value in dynamic if tag == "RUNPATH"]
    checks.check("has a RUNPATH", len(runpaths), 1)
    checks.check("has no RPATH", [value for tag, value in dynamic if tag == "RPATH"], [])
    checks.check("no empty RUNPATH entry", [path for path in runpaths if "" in path.split(":")], [])
    return checks.done()


if __name__ == "__main__":
    sys.exit(main())
