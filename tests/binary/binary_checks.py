# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""What the binary checks share: the release's reader of Windows images (pefile, through
scripts/release/vendor_imports.py), readelf's view of an ELF file's dynamic section, and the tally
of checks, which says "FAIL name" with what was wanted and found, and "N passed, M failed" at the
end."""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts", "release"))

from vendor_imports import imported_libraries, pe_image, version_numbers  # noqa: E402

__all__ = ["ROOT", "Checks", "bracketed", "dynamic_section", "imported_libraries", "pe_image", "readelf",
           "version_numbers"]


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, got, want):
        if got == want:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name}\n  want: {want!r}\n  got:  {got!r}")

    def done(self):
        """The tally, and the exit status: 1 when a check failed."""
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0


def readelf(*arguments):
    return subprocess.run(["readelf", "--wide", *arguments], check=True, capture_output=True, text=True).stdout


def dynamic_section(path):
    """The entries of an ELF file's dynamic section as readelf shows them: [(tag, value)], e.g.
    ("NEEDED", "Shared library: [libc.so.6]")."""
    return re.findall(r"^ *0x[0-9a-f]+ +\((\w+)\) +(.*)$", readelf("--dynamic", path), re.MULTILINE)


def bracketed(value):
    """The name in "Shared library: [libc.so.6]", the path in "Library runpath: [...]"."""
    return value.split("[", 1)[1].rsplit("]", 1)[0]
