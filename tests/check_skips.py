#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Fails when ctest skipped a test that should have run.

    check_skips.py [--commit-unknown] BUILD_DIR...

Reads BUILD_DIR/ctest-junit.xml, which the test presets have ctest write, and the tests' labels
(ctest --show-only=json-v1). A test that did not run is allowed only where a GoogleTest case
skipped itself (GTEST_SKIP, which ctest finds through the SKIP_REGULAR_EXPRESSION of
gtest_discover_tests): the cases that do not apply to this platform, such as the Windows-only
end-to-end cases on Linux; and, with --commit-unknown (sources whose commit cannot be told, an
archive without git metadata), the tests labelled source-commit, which need it. Every other skip,
a test that exited 77 because a program, a package or a build it needs is missing, or one that
ctest could not start, fails: on a machine where the install step has run, every precondition is
there. Prints each such test with the first line of its output."""
import argparse
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIPPED = "[  SKIPPED ]"
NEEDS_COMMIT = "source-commit"


def labels(build_dir):
    """{test: [label...]} of the tests of the build tree."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        found[test["name"]] = properties.get("LABELS", [])
    return found


def unexpected_skips(junit, test_labels, commit_unknown):
    """(name, reason) of each test of the JUnit file that did not run and may not skip."""
    skips = []
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.get("status") in ("run", "fail"):  # ctest fails on a failed test itself
            continue
        skipped = case.find("skipped")
        message = skipped.get("message", "") if skipped is not None else case.get("status", "")
        output = case.findtext("system-out") or ""
        if message == "SKIP_REGULAR_EXPRESSION_MATCHED" and GTEST_SKIPPED in output:
            continue
        if commit_unknown and NEEDS_COMMIT in test_labels.get(case.get("name"), []):
            continue
        first_line = next((line.strip() for line in output.splitlines() if line.strip()), "")
        skips.append((case.get("name"), f"{message}: {first_line}" if first_line else message))
    return skips


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--commit-unknown", action="store_true")
    parser.add_argument("build_dirs", nargs="+")
    arguments = parser.parse_args()
    found = []
    for build_dir in arguments.build_dirs:
        junit = os.path.join(build_dir, "ctest-junit.xml")
        found += [(build_dir, name, reason)
                  for name, reason in unexpected_skips(junit, labels(build_dir), arguments.commit_unknown)]
    for build_dir, name, reason in found:
        print(f"check_skips: {name} did not run ({reason}) [{build_dir}]", file=sys.stderr)
    if found:
        print(f"check_skips: {len(found)} tests skipped for a missing precondition; the install step"
              " (scripts/install-deps.sh --windows --release) provides every one", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
