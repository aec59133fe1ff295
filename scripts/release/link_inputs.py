"""What went into a binary, read from the GNU linker's map (-Map): each archive with the members
the linker took from it, and each object file and shared library it loaded."""
import os
from dataclasses import dataclass, field


@dataclass
class LinkInput:
    path: str  # absolute, normalised
    members: list = field(default_factory=list)  # archive members that were taken
    shared: bool = False  # a shared library: bound at run time, not copied in


def readLinkMap(mapPath, linkDirectory):
    """linkDirectory: the folder the linker ran in (relative paths in the map start there)."""

    def absolute(path):
        return os.path.realpath(os.path.join(linkDirectory, path))

    inputs = {}
    with open(mapPath, encoding="utf-8", errors="replace") as mapFile:
        lines = mapFile.read().splitlines()
    inArchiveSection = False
    for line in lines:
        if line.startswith("Archive member included"):
            inArchiveSection = True
            continue
        if inArchiveSection and line and not line[0].isspace():
            if "(" not in line:
                inArchiveSection = False
            else:
                archive, member = line.rstrip(")").split("(", 1)
                item = inputs.setdefault(absolute(archive), LinkInput(absolute(archive)))
                if member not in item.members:
                    item.members.append(member)
                continue
        if line.startswith("LOAD "):
            path = line[len("LOAD "):].strip()
            if path == "dll stuff" or path.endswith(".a") or path.endswith(".def"):
                continue  # archives count through their members; .def files describe exports
            shared = ".so" in os.path.basename(path)
            inputs.setdefault(absolute(path), LinkInput(absolute(path), shared=shared))
    return list(inputs.values())
