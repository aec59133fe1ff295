"""The third-party code that QtCore carries inside its own archives (pcre2, zlib, BLAKE2, ...):
which of it a link took, decided from the archive members in the link map, and what Qt's own
qt_attribution.json records and LICENSE files say about each part.

An archive member STEM.EXT.obj (or .o) was compiled from the source file STEM.EXT. That file
brings in a bundled component when an attribution covers it, or covers a code file that it
includes (directly or through included code files: qstring.cpp -> qchar.cpp ->
qunicodetables.cpp). An included header brings in its component only when that component has
no code files of its own (the Unicode locale data lies in headers); the header of a library
whose code lies in .c files only declares it.

The reviewed table bundled-components.tsv beside this file adds what the attribution files do
not say: a purl and a CPE for each component, and the files of an attribution that names none."""
import hashlib
import json
import os
import re
import subprocess
from dataclasses import dataclass, field

from licences import table_rows


TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bundled-components.tsv")
CODE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")
_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)
# Versions that are sentences or links in an attribution file are no version.
_VERSION = re.compile(r"^[A-Za-z0-9][A-Za-z0-9.+_~-]*$")


class UnknownBundledComponent(Exception):
    pass


@dataclass
class Attribution:
    id: str
    name: str
    version: str  # "" where Qt records none
    licence: str  # SPDX expression
    licence_file: str  # relative to the source root, "" where there is none
    copyright: str
    covers: list  # relative paths of files, or of folders that it covers whole


@dataclass
class BundledComponent:
    attribution: Attribution
    purl: str
    cpe: str  # "" where there is none
    licence_text: str
    inputs: list = field(default_factory=list)  # archive members that carry it

    @property
    def name(self):
        return self.purl.split("/", 1)[1].split("@", 1)[0]


@dataclass
class BundledTable:
    purls: dict = field(default_factory=dict)  # attribution id -> purl template ({version})
    cpes: dict = field(default_factory=dict)  # attribution id -> CPE template
    files: dict = field(default_factory=dict)  # attribution id -> files it covers
    other_platforms: set = field(default_factory=set)  # attribution ids of code built elsewhere only


def read_table(path=TABLE):
    table = BundledTable()
    for number, columns in table_rows(path):
        if columns[0] == "component" and len(columns) == 4:
            table.purls[columns[1]] = columns[2]
            table.cpes[columns[1]] = "" if columns[3] == "-" else columns[3]
        elif columns[0] == "files" and len(columns) == 3:
            table.files[columns[1]] = columns[2].split()
        elif columns[0] == "other-platform" and len(columns) == 3:
            table.other_platforms.add(columns[1])
        else:
            raise ValueError(f"{path}:{number}: malformed row")
    return table


def _records(path):
    with open(path, encoding="utf-8") as attribution_file:
        # Qt's files hold line breaks inside strings; a repeated key keeps its last value.
        data = json.loads(attribution_file.read(), strict=False)
    return data if isinstance(data, list) else [data]


# Where QtCore's sources and the third-party code it may bundle lie in Qt's source tree.
CORE_FOLDERS = ("src/corelib", "src/3rdparty")


def _walk(source_root):
    for top in CORE_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(source_root, top)):
            dirs.sort()
            yield folder, sorted(files)


def read_attributions(source_root, table):
    """Every attribution of QtCore's sources and of the third-party code beside them."""
    attributions = []
    for folder, files in _walk(source_root):
        if "qt_attribution.json" not in files:
            continue
        relative = os.path.relpath(folder, source_root)
        for record in _records(os.path.join(folder, "qt_attribution.json")):
            identifier = record["Id"]
            if identifier in table.other_platforms:
                continue
            if identifier in table.files:
                covers = table.files[identifier]
            elif "Path" in record:
                covers = [os.path.join(relative, record["Path"])]
            elif "Files" in record:
                covers = [os.path.join(relative, name) for name in record["Files"].split()]
            elif relative.startswith("src/3rdparty/"):
                covers = [relative]
            else:
                # A record beside Qt's own sources that names no files would cover all of them.
                raise UnknownBundledComponent(f"{relative}/qt_attribution.json: {identifier} names no files "
                                              f"and {TABLE} has no files row for it")
            version = record.get("Version", "").strip()
            licence = record.get("LicenseId", "").strip()
            if not licence and record.get("License", "").strip().lower() == "public domain":
                # Each its own statement, which the attribution's copyright field holds.
                licence = f"LicenseRef-{re.sub(r'[^A-Za-z0-9.-]', '-', identifier)}-public-domain"
            if not licence:
                raise UnknownBundledComponent(f"{relative}/qt_attribution.json: {identifier} has no licence")
            attributions.append(Attribution(
                id=identifier, name=record.get("Name", identifier),
                version=version if _VERSION.match(version) else "",
                licence=licence,
                licence_file=os.path.join(relative, record["LicenseFile"]) if record.get("LicenseFile") else "",
                copyright=record.get("Copyright", "").strip(),
                covers=sorted(covers)))
    return attributions


def _covering(path, attributions):
    """The attribution that covers a file most closely, or None."""
    best, depth = None, -1
    for attribution in attributions:
        for covered in attribution.covers:
            if (path == covered or path.startswith(covered + "/")) and len(covered) > depth:
                best, depth = attribution, len(covered)
    return best


class QtSource:
    """An unpacked qt6-base source tree, indexed for tracing members to bundled components."""

    def __init__(self, root, table=None):
        self.root = root
        self.table = table or read_table()
        self.attributions = read_attributions(root, self.table)
        self.by_name = {}
        self.compiled = set()  # the files that a CMakeLists.txt names as sources
        for folder, files in _walk(root):
            for name in files:
                relative = os.path.relpath(os.path.join(folder, name), root)
                self.by_name.setdefault(name, []).append(relative)
                if name == "CMakeLists.txt":
                    self.compiled |= self._listed_sources(relative)
        self.with_code = set()
        for paths in self.by_name.values():
            for path in paths:
                covering = _covering(path, self.attributions) if path.endswith(CODE_SUFFIXES) else None
                if covering:
                    self.with_code.add(covering.id)

    def _listed_sources(self, cmake_lists):
        with open(os.path.join(self.root, cmake_lists), encoding="utf-8", errors="replace") as text:
            words = re.findall(r"[\w./+-]+", text.read())
        folder = os.path.dirname(cmake_lists)
        return {os.path.normpath(os.path.join(folder, word)) for word in words if word.endswith(CODE_SUFFIXES)}

    def _resolve(self, including, name):
        """The file an include names: beside the including file, else the files of that name
        whose path ends in it (Qt's include folders)."""
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if os.path.isfile(os.path.join(self.root, beside)):
            return [beside]
        tail = os.path.normpath(name)
        return [p for p in self.by_name.get(os.path.basename(tail), []) if p == tail or p.endswith("/" + tail)]

    def components_of_file(self, relative, seen=None):
        """Attribution ids that one compiled source file brings in."""
        seen = set() if seen is None else seen
        if relative in seen:
            return set()
        seen.add(relative)
        found = set()
        own = _covering(relative, self.attributions)
        if own:
            found.add(own.id)
        with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for name in _INCLUDE.findall(text):
            for included in self._resolve(relative, name):
                if included.endswith(CODE_SUFFIXES):
                    found |= self.components_of_file(included, seen)
                else:
                    covering = _covering(included, self.attributions)
                    if covering and covering.id not in self.with_code:
                        found.add(covering.id)
        return found

    def sources_of_member(self, member):
        """The source files an archive member may have been compiled from (qhash.cpp.obj)."""
        source_name = member[:-len(".obj")] if member.endswith(".obj") else member[:-len(".o")]
        candidates = [p for p in self.by_name.get(source_name, []) if p.endswith(CODE_SUFFIXES)]
        # Two third-party libraries may carry a file of the same name (zlib's adler32.c is in
        # freetype too): the one that a build file compiles is the one.
        return [p for p in candidates if p in self.compiled] or candidates

    def components_of_member(self, member):
        """Attribution ids in one archive member of QtCore (qcryptographichash.cpp.obj)."""
        found = set()
        for candidate in self.sources_of_member(member):
            found |= self.components_of_file(candidate)
        return found

    def _reach(self, relative, reached):
        if relative in reached:
            return
        reached.add(relative)
        with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for name in _INCLUDE.findall(text):
            for included in self._resolve(relative, name):
                self._reach(included, reached)

    def linked_own_files(self, members):
        """Qt's own files (no bundled component's) that the members were compiled from or
        include, directly or not: what of qt6-base's copyright file applies."""
        reached = set()
        for member in members:
            for candidate in self.sources_of_member(member):
                self._reach(candidate, reached)
        return {path for path in reached if _covering(path, self.attributions) is None}

    def licence_text(self, attribution):
        if not attribution.licence_file:
            return attribution.copyright
        with open(os.path.join(self.root, attribution.licence_file), encoding="utf-8", errors="replace") as text:
            return text.read().lstrip("\ufeff").strip("\n")


def bundled_components(qt_source, archive_members):
    """archive_members: {archive path as the notices name it: [member, ...]} of qt6-base's
    archives in one link. Returns the bundled components that the members carry, by name."""
    by_id = {a.id: a for a in qt_source.attributions}
    found = {}
    for archive, members in sorted(archive_members.items()):
        for member in members:
            for identifier in sorted(qt_source.components_of_member(member)):
                if identifier not in found:
                    attribution = by_id[identifier]
                    if identifier not in qt_source.table.purls:
                        raise UnknownBundledComponent(
                            f"QtCore's {attribution.name} ({identifier}) is linked and {TABLE} has no row for it")
                    version = attribution.version
                    purl = qt_source.table.purls[identifier].format(version=version)
                    if not version:
                        purl = purl.split("@", 1)[0]
                    cpe = qt_source.table.cpes[identifier]
                    found[identifier] = BundledComponent(
                        attribution, purl, cpe.format(version=version) if cpe and version else "",
                        qt_source.licence_text(attribution))
                entry = f"{archive}({member})"
                if entry not in found[identifier].inputs:
                    found[identifier].inputs.append(entry)
    for component in found.values():
        component.inputs.sort()
    return sorted(found.values(), key=lambda c: c.attribution.id)


def unpack_source(dsc, cache_dir):
    """The source tree of a .dsc, unpacked once into cache_dir (keyed by the .dsc's digest)."""
    with open(dsc, "rb") as dsc_file:
        key = hashlib.sha256(dsc_file.read()).hexdigest()[:16]
    target = os.path.join(cache_dir, key)
    if not os.path.exists(os.path.join(cache_dir, key + ".complete")):
        os.makedirs(cache_dir, exist_ok=True)
        subprocess.run(["rm", "-rf", target], check=True)
        subprocess.run(["dpkg-source", "-x", dsc, target], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        open(os.path.join(cache_dir, key + ".complete"), "w").close()
    return target
