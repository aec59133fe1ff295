# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""What went into a binary, read from the GNU linker's map (-Map): each archive with the members
the linker took from it, and each object file and shared library it loaded."""
import os
import re
from dataclasses import dataclass, field


@dataclass
class LinkInput:
    path: str  # absolute, normalised
    members: list = field(default_factory=list)  # archive members that were taken
    shared: bool = False  # a shared library: bound at run time, not copied in


def read_link_map(map_path, link_directory):
    """link_directory: the folder the linker ran in (relative paths in the map start there)."""

    def absolute(path):
        return os.path.realpath(os.path.join(link_directory, path))

    inputs = {}
    with open(map_path, encoding="utf-8", errors="replace") as map_file:
        lines = map_file.read().splitlines()
    in_archive_section = False
    for line in lines:
        if line.startswith("Archive member included"):
            in_archive_section = True
            continue
        if in_archive_section and line and not line[0].isspace():
            # ARCHIVE(MEMBER), and on the same line the file that needed it when the two are short.
            taken = re.match(r"(.+?)\(([^()]+)\)(?:\s|$)", line)
            in_archive_section = taken is not None
            if in_archive_section:
                archive, member = taken.groups()
                item = inputs.setdefault(absolute(archive), LinkInput(absolute(archive)))
                if member not in item.members:
                    item.members.append(member)
                continue
        if line.startswith("LOAD "):
            path = line[len("LOAD "):].strip()
            if path == "dll stuff" or path.endswith((".a", ".def")):
                continue  # archives count through their members; .def files describe exports
            inputs.setdefault(absolute(path), LinkInput(absolute(path), shared=".so" in os.path.basename(path)))
    return list(inputs.values())
