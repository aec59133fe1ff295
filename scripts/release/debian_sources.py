#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Debian's versions and source packages, read with Debian's own python3-debian (which belongs
to /usr/bin/python3): the upstream part of a version, the files that a .dsc lists with their
SHA-256, and the .dsc of each version that apt's source lists name. The release tools import it;
the shell scripts call it:

    debian_sources.py upstream-version VERSION  the upstream part of VERSION
    debian_sources.py dsc-checksums DSC         "SHA256  FILE" for each file it lists (as sha256sum -c reads)
    debian_sources.py dsc-files DSC             the .dsc's own name, then each file it lists, one a line
    debian_sources.py source-dscs               reads what `apt-cache showsrc` prints; "VERSION SHA256"
                                                of the .dsc of each version, the highest version first"""
import os
import re
import sys

from debian.deb822 import Dsc, Sources
from debian.debian_support import Version

# What Debian appends to the upstream version of a tarball it repacked (1.74.0+ds1, 2.4.1+dfsg).
REPACK_SUFFIX = re.compile(r"\+(?:dfsg|ds)")


def upstream_version(version):
    """The version of the upstream code that a Debian version carries: no epoch, no Debian
    revision, no repack suffix (1.74.0+ds1-21 is 1.74.0; gcc-mingw-w64's binary packages'
    12.2.0-14+deb12u1+25.2+b1 is GCC's 12.2.0)."""
    return REPACK_SUFFIX.split(Version(version).upstream_version, maxsplit=1)[0]


def dsc_checksums(path):
    """(sha256, file name) of each file in the Checksums-Sha256 field of the .dsc at PATH."""
    with open(path, "rb") as dsc:
        return [(entry["sha256"], entry["name"]) for entry in Dsc(dsc).get("Checksums-Sha256", [])]


def source_dscs(lines):
    """(version, SHA-256 of its .dsc) of each paragraph of a Sources list, the highest version
    first; versions that stand twice (in two lists) keep their order."""
    found = []
    for paragraph in Sources.iter_paragraphs(lines, use_apt_pkg=False):
        for entry in paragraph.get("Checksums-Sha256", []):
            if entry["name"].endswith(".dsc"):
                found.append((paragraph["Version"], entry["sha256"]))
    return sorted(found, key=lambda item: Version(item[0]), reverse=True)


def main(arguments):
    command, operands = (arguments[0], arguments[1:]) if arguments else ("", [])
    wanted = {"upstream-version": 1, "dsc-checksums": 1, "dsc-files": 1, "source-dscs": 0}
    if wanted.get(command) != len(operands):
        print("usage:\n" + __doc__.split("\n\n", 1)[1], file=sys.stderr)
        return 2
    try:
        if command == "upstream-version":
            lines = [upstream_version(operands[0])]
        elif command == "dsc-checksums":
            lines = [f"{sha256}  {name}" for sha256, name in dsc_checksums(operands[0])]
        elif command == "dsc-files":
            lines = [os.path.basename(operands[0])] + [name for _, name in dsc_checksums(operands[0])]
        else:
            lines = [f"{version} {sha256}" for version, sha256 in source_dscs(sys.stdin.buffer)]
    except (OSError, ValueError) as error:
        print(f"debian_sources: {command}: {error}", file=sys.stderr)
        return 1
    sys.stdout.writelines(f"{line}\n" for line in lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
