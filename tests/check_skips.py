#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Fails when ctest skipped a test that should have run.

    check_skips.py JUNIT_FILE...

Reads the JUnit files that ctest wrote (--output-junit, or the test presets' outputJUnitFile).
A test that did not run is allowed only where a GoogleTest case skipped itself (GTEST_SKIP, which
ctest finds through the SKIP_REGULAR_EXPRESSION of gtest_discover_tests): the cases that do not
apply to this platform, such as the Windows-only end-to-end cases on Linux. Every other skip, a
test that exited 77 because a program, a package or a build it needs is missing, or one that ctest
could not start, fails: on a machine where the install step has run, every precondition is there.
Prints each such test with the first line of its output."""
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIPPED = "[  SKIPPED ]"


def unexpected_skips(path):
    """(name, reason) of each test of the JUnit file that did not run and is no GoogleTest skip."""
    skips = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        if case.get("status") in ("run", "fail"):  # ctest fails on a failed test itself
            continue
        skipped = case.find("skipped")
        message = skipped.get("message", "") if skipped is not None else case.get("status", "")
        output = case.findtext("system-out") or ""
        if message == "SKIP_REGULAR_EXPRESSION_MATCHED" and GTEST_SKIPPED in output:
            continue
        first_line = next((line.strip() for line in output.splitlines() if line.strip()), "")
        skips.append((case.get("name"), f"{message}: {first_line}" if first_line else message))
    return skips


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = [(path, name, reason) for path in paths for name, reason in unexpected_skips(path)]
    for path, name, reason in found:
        print(f"check_skips: {name} did not run ({reason}) [{path}]", file=sys.stderr)
    if found:
        print(f"check_skips: {len(found)} tests skipped for a missing precondition; the install step"
              " (scripts/install-deps.sh --windows --release) provides every one", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
