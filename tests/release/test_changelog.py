#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Tests of CHANGELOG.md and its reader: the project's changelog holds the format and publishes
the MSI codes of the project's version as the MSI builder derives them; a changelog out of the
format, or without the version's section or codes, is refused with the reason, and
scripts/release.sh stops on it before it builds anything."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.path.insert(0, os.path.join(ROOT, "scripts", "release"))

from changelog import ChangelogError, check_release, sections  # noqa: E402
from make_msi import TARGETS, product_code  # noqa: E402


def project_version():
    """The version as the build reads it."""
    output = subprocess.run(["cmake", "-P", os.path.join(ROOT, "cmake", "SourceIdentity.cmake")],
                            capture_output=True, text=True, check=True).stdout
    return re.search(r"^source_version=(.+)$", output, re.M)[1]


def read_changelog():
    with open(os.path.join(ROOT, "CHANGELOG.md"), encoding="utf-8") as changelog:
        return changelog.read()


def codes_table(version):
    return "\n".join(["| package | ProductCode | UpgradeCode |", "| --- | --- | --- |"] +
                     [f"| `{target.product_name}` ({arch}) | `{product_code(arch, version)}` "
                      f"| `{target.upgrade_code}` |" for arch, target in TARGETS.items()])


def changelog(*sections_text):
    return "\n".join(["# Changelog", "", *sections_text, ""])


GOOD = changelog("## [Unreleased]", "", "### Fixed", "", "- a fix", "", "## [1.1.0] - 2027-02-01", "",
                 codes_table("1.1.0"), "", "### Added", "", "- a feature", "",
                 "## [1.0.0] - 2027-01-01 [YANKED]", "", codes_table("1.0.0"))


class ProjectChangelogTest(unittest.TestCase):
    def test_it_holds_the_format_with_a_section_for_the_projects_version(self):
        found = sections(read_changelog())
        self.assertEqual(list(found)[0], "Unreleased")
        self.assertIn(project_version(), found)

    def test_it_publishes_the_codes_of_the_projects_version_as_the_msi_builder_derives_them(self):
        version = project_version()
        section = sections(read_changelog())[version].splitlines()
        for row in [f"| `enrolment-reader` (i686) | `{product_code('i686', version)}` "
                    "| `{5708ABFF-0239-48EF-A33E-AF69A01C86BA}` |",
                    f"| `enrolment-reader (64-bit)` (x86_64) | `{product_code('x86_64', version)}` "
                    "| `{2B185015-79C0-4E78-A6C3-689E35E4F277}` |"]:
            self.assertIn(row, section)
        check_release(read_changelog(), version)


class FormatTest(unittest.TestCase):
    def test_a_changelog_in_the_format_gives_its_sections_in_order(self):
        found = sections(GOOD)
        self.assertEqual(list(found), ["Unreleased", "1.1.0", "1.0.0"])
        self.assertIn("- a feature", found["1.1.0"])
        for version in ("1.1.0", "1.0.0"):
            check_release(GOOD, version)

    def test_what_breaks_the_format_is_refused_with_the_reason(self):
        unreleased = "## [Unreleased]"
        cases = [
            ("no title", GOOD.replace("# Changelog\n", ""), 'title "# Changelog"'),
            ("no Unreleased", changelog("## [1.0.0] - 2027-01-01"), "first section, and only it"),
            ("Unreleased not first", changelog("## [1.0.0] - 2027-01-01", unreleased), "first section, and only it"),
            ("a date on Unreleased", changelog("## [Unreleased] - 2027-01-01"), "neither"),
            ("a heading without brackets", changelog(unreleased, "## 1.0.0 - 2027-01-01"), "line 4: '## 1.0.0"),
            ("a version that is not MAJOR.MINOR.PATCH", changelog(unreleased, "## [1.0] - 2027-01-01"), "neither"),
            ("a date not in ISO form", changelog(unreleased, "## [1.0.0] - 01.01.2027"), "neither"),
            ("a version twice", changelog(unreleased, "## [1.0.0]", "## [1.0.0]"), "a second section for 1.0.0"),
            ("the oldest first", changelog(unreleased, "## [1.0.0]", "## [1.0.1]"), "not in order"),
            ("10 sorted as text", changelog(unreleased, "## [1.2.0]", "## [1.10.0]"), "not in order"),
            ("another kind of change", changelog(unreleased, "### Improved"), "none of the kinds of change"),
        ]
        for name, text, reason in cases:
            with self.subTest(name), self.assertRaisesRegex(ChangelogError, re.escape(reason)):
                sections(text)

    def test_a_release_needs_its_section_with_its_codes(self):
        wrong_code = GOOD.replace(product_code("x86_64", "1.1.0"), product_code("x86_64", "1.0.0"), 1)
        cases = [
            ("no section", GOOD, "1.2.0", r'no section for version 1\.2\.0: add "## \[1\.2\.0\] - YYYY-MM-DD"'),
            ("no codes", GOOD.replace(codes_table("1.1.0"), ""), "1.1.0", "does not publish its MSI codes"),
            ("a row twice", GOOD.replace(codes_table("1.1.0"), codes_table("1.1.0") + "\n"
                                         + codes_table("1.1.0").splitlines()[-1]), "1.1.0", "does not publish"),
            ("the codes of another version", wrong_code, "1.1.0",
             re.escape(f"| `enrolment-reader (64-bit)` (x86_64) | `{product_code('x86_64', '1.1.0')}` |")),
        ]
        for name, text, version, reason in cases:
            with self.subTest(name), self.assertRaisesRegex(ChangelogError, reason):
                check_release(text, version)


class ReleaseRefusalTest(unittest.TestCase):
    """scripts/release.sh in a copy of the scripts whose changelog lacks the version's section."""

    def test_the_release_stops_before_it_builds_and_says_why(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        copy = os.path.join(work, "tree")
        shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(copy, "scripts"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(copy, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "SourceIdentity.cmake"), os.path.join(copy, "cmake"))
        for name in ("CMakeLists.txt", "CMakePresets.json"):
            shutil.copy(os.path.join(ROOT, name), copy)
        with open(os.path.join(copy, "source-identity.txt"), "w", encoding="utf-8") as identity:
            identity.write("commit=043ce41eb519b79067883fddae89d1ab3a9f17b4\nsource_date_epoch=1700000000\n")
        version = project_version()
        with open(os.path.join(copy, "CHANGELOG.md"), "w", encoding="utf-8") as changelog_file:
            changelog_file.write(read_changelog().replace(f"## [{version}]", "## [0.0.1]"))
        dist, records = os.path.join(work, "dist"), os.path.join(work, "records")
        environment = dict(os.environ, ENROLMENT_READER_DIST=dist, ENROLMENT_READER_RELEASE_RECORDS=records)
        done = subprocess.run([os.path.join(copy, "scripts", "release.sh")], capture_output=True, text=True,
                              env=environment)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(f"release: ERROR: {copy}/CHANGELOG.md: there is no section for version {version}",
                      done.stderr)
        self.assertEqual([os.path.exists(folder) for folder in (dist, records)], [False, False])


if __name__ == "__main__":
    unittest.main()
