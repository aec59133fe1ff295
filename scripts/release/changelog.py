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
HEADING = re.compile(r"## \[(?P<name>[^\]]+)\](?: - (?P<date>\d{4}-\d{2}-\d{2}))?(?P<yanked> \[YANKED\])?")
CHANGE_TYPES = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")
# A row of a section's table of MSI codes: | `product name` (target) | `{ProductCode}` | `{UpgradeCode}` |
CODES_ROW = re.compile(r"\| `(?P<product>[^`]+)` \((?P<arch>[^)]+)\) \| `(?P<product_code>\{[0-9A-F-]{36}\})` "
                       r"\| `(?P<upgrade_code>\{[0-9A-F-]{36}\})` \|")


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
            name = heading and heading["name"]
            if not heading or (name != UNRELEASED and not VERSION.fullmatch(name)) \
                    or (name == UNRELEASED and (heading["date"] or heading["yanked"])):
                raise ChangelogError(f"line {number}: {line!r} is neither \"## [Unreleased]\" nor "
                                     "\"## [MAJOR.MINOR.PATCH]\", with \" - YYYY-MM-DD\" once released")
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


def published_codes(section):
    """{target: (product name, ProductCode, UpgradeCode)} of the table of MSI codes in a
    section's text."""
    return {row["arch"]: (row["product"], row["product_code"], row["upgrade_code"])
            for row in (CODES_ROW.fullmatch(line.strip()) for line in section.splitlines()) if row}


def check_release(text, version):
    """Raises ChangelogError unless the changelog text can go with a release of version."""
    found = sections(text)
    if version not in found:
        raise ChangelogError(f"there is no section for version {version}: add \"## [{version}] - YYYY-MM-DD\" "
                             f"with its changes (those under \"{UNRELEASED}\" that it releases)")
    want = {arch: (target.product_name, product_code(arch, version), target.upgrade_code)
            for arch, target in TARGETS.items()}
    if published_codes(found[version]) != want:
        rows = "\n".join(f"| `{name}` ({arch}) | `{code}` | `{upgrade}` |"
                         for arch, (name, code, upgrade) in want.items())
        raise ChangelogError(f"the section for {version} does not publish its MSI codes; it needs these rows:\n{rows}")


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
