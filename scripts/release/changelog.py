#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Reads CHANGELOG.md (Keep a Changelog 1.1.0): its sections, one per version below
"Unreleased", and the MSI codes each version's section publishes. As a command it checks that
the changelog holds its format and has a section for the version being released that publishes
the ProductCodes of that version's MSIs; otherwise it says what is missing and exits with 1."""
import re
import sys

from make_msi import TARGETS, VERSION, product_code

UNRELEASED = "Unreleased"
# "## [Unreleased]", or "## [MAJOR.MINOR.PATCH]" with " - YYYY-MM-DD" once released, " [YANKED]" once withdrawn.
HEADING = re.compile(rf"## \[({UNRELEASED})\]"
                     rf"|## \[({VERSION.pattern})\](?: - \d{{4}}-\d{{2}}-\d{{2}})?(?: \[YANKED\])?")
CHANGE_TYPES = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")
# A row of a section's table of MSI codes: | `product name` (target) | `{ProductCode}` | `{UpgradeCode}` |
CODES_ROW = re.compile(r"\| `[^`]+` \([^)]+\) \| `\{[0-9A-F-]{36}\}` \| `\{[0-9A-F-]{36}\}` \|")


class ChangelogError(Exception):
    pass


def sections(text):
    """{section name: its text below the heading}, in the file's order, once the format holds:
    "# Changelog" first, "Unreleased" the first section, then versions, each once, newest first,
    with only Keep a Changelog's kinds of change as subsections."""
    lines = text.splitlines()
    if "# Changelog" not in lines:
        raise ChangelogError('the title "# Changelog" is missing')
    found = {}
    name = None
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            heading = HEADING.fullmatch(line)
            if not heading:
                raise ChangelogError(f"line {number}: {line!r} is neither \"## [Unreleased]\" nor "
                                     "\"## [MAJOR.MINOR.PATCH]\", with \" - YYYY-MM-DD\" once released")
            name = heading[1] or heading[2]
            if name in found:
                raise ChangelogError(f"line {number}: a second section for {name}")
            if (name == UNRELEASED) != (not found):
                raise ChangelogError(f"line {number}: the first section, and only it, is \"## [{UNRELEASED}]\"")
            found[name] = []
        elif line.startswith("### ") and line[4:] not in CHANGE_TYPES:
            raise ChangelogError(f"line {number}: {line!r} is none of the kinds of change: {', '.join(CHANGE_TYPES)}")
        elif name is not None:
            found[name].append(line)
    versions = [tuple(map(int, name.split("."))) for name in found if name != UNRELEASED]
    if versions != sorted(versions, reverse=True):
        raise ChangelogError("the versions are not in order, the newest first")
    if UNRELEASED not in found:
        raise ChangelogError(f"there is no \"## [{UNRELEASED}]\" section")
    return {name: "\n".join(body) for name, body in found.items()}


def check_release(text, version):
    """Raises ChangelogError unless the changelog text can go with a release of version."""
    found = sections(text)
    if version not in found:
        raise ChangelogError(f"there is no section for version {version}: add \"## [{version}] - YYYY-MM-DD\" "
                             f"with its changes (those under \"{UNRELEASED}\" that it releases)")
    rows = [f"| `{target.product_name}` ({arch}) | `{product_code(arch, version)}` | `{target.upgrade_code}` |"
            for arch, target in TARGETS.items()]
    # Its table holds these rows and no other.
    published = [line.strip() for line in found[version].splitlines() if CODES_ROW.fullmatch(line.strip())]
    if sorted(published) != sorted(rows):
        raise ChangelogError(f"the section for {version} does not publish its MSI codes; it needs these rows:\n"
                             + "\n".join(rows))


def main():
    if len(sys.argv) != 3:
        print("usage: changelog.py CHANGELOG.md VERSION", file=sys.stderr)
        return 2
    path, version = sys.argv[1:]
    try:
        with open(path, encoding="utf-8") as changelog:
            check_release(changelog.read(), version)
    except FileNotFoundError:
        print(f"release: ERROR: {path} is missing: each version needs its section there", file=sys.stderr)
        return 1
    except ChangelogError as error:
        print(f"release: ERROR: {path}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
