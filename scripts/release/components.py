# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Which components went into a binary: every input of its link traced to the Debian source
package it came from. The project's own objects and archives (in the build or source folder)
are the binary itself; the libraries of a dependency prefix are described by that prefix's
share/enrolment-reader-deps/components.json; everything else belongs to an installed Debian
package (the toolchain's runtimes and the system's libraries)."""
import os
import re
import subprocess
from dataclasses import dataclass, field, replace
from pathlib import PurePath

from debian_sources import upstream_version
from dependency_record import read_record

# The Debian release that the components come from, as package URLs name it.
DISTRIBUTION = "debian-12"


class UntracedInput(Exception):
    pass


@dataclass
class Component:
    name: str  # the Debian source package
    version: str  # its exact Debian version (of the binary package, for an installed one)
    upstream_version: str  # the version of the upstream code that it carries
    copyright_file: str  # absolute path of its Debian copyright file
    built_from_source: bool  # built by the dependency script, or an installed Debian package
    shared: bool = False
    binary_packages: list = field(default_factory=list)
    inputs: list = field(default_factory=list)  # how the notices name what was linked
    source_version: str = ""  # the version of the Debian source package, where it differs
    members: dict = field(default_factory=dict)  # input as named in inputs -> members taken from it
    part: object = None  # a part of the source package with a licence of its own (libiberty): its licences.Part
    built_using: tuple = ()  # (source package, version) whose code the binary package carries

    @property
    def label(self):
        """How the notices and the SBOM name it: the source package, or PACKAGE/PART."""
        return f"{self.name}/{self.part.name}" if self.part else self.name

    @property
    def key(self):
        return (self.label, self.shared)

    @property
    def scanned_version(self):
        """The version that vulnerability databases know its code by: that of the Debian source
        package of its code (gcc-12's for the mingw-w64 cross compiler's runtime, which Debian
        builds in gcc-mingw-w64)."""
        return self.built_using[1] if self.built_using else self.source_version or self.version

    @property
    def purl(self):
        subpath = f"#{self.part.source_file}" if self.part else ""
        return (f"pkg:deb/debian/{self.name}@{self.source_version or self.version}"
                f"?arch=source&distro={DISTRIBUTION}{subpath}")


def _dependency_archives(prefixes):
    """(component, archive as its prefix names it) of each dependency prefix's archive, by its real path."""
    by_archive = {}
    for prefix in prefixes:
        for entry in read_record(prefix)["components"]:
            component = Component(name=entry["source_package"], version=entry["version"],
                                  upstream_version=entry["upstream_version"],
                                  copyright_file=os.path.join(prefix, entry["copyright"]), built_from_source=True)
            for archive in entry["archives"] + entry.get("objects", []):
                by_archive[os.path.realpath(os.path.join(prefix, archive))] = (component, archive)
    return by_archive


def _dpkg_owners(paths):
    """Installed package owning each path (dpkg knows the paths as installed, links resolved)."""
    aliases = {}
    for path in paths:
        aliases[path] = path
        if path.startswith(("/usr/lib/", "/usr/bin/", "/usr/sbin/")):
            aliases[path[len("/usr"):]] = path  # on a merged-/usr system, dpkg may know /usr/lib/x as /lib/x
    if not aliases:
        return {}
    # One query for all: names that no package owns are left out of the answer.
    result = subprocess.run(["dpkg-query", "-S", *aliases], capture_output=True, text=True)
    answers = (line.split(": ", 1) for line in result.stdout.splitlines())
    # Qualified by architecture where several are installed (libc6:amd64, libc6:i386).
    return {aliases[name]: packages.split(",")[0].strip() for packages, name in answers if name in aliases}


_BUILT_USING = re.compile(r"^\s*(\S+)\s*\(\s*=\s*([^)\s]+)\s*\)\s*$")


def carried_source(built_using, upstream):
    """(source package, version) of a Built-Using field's one entry whose upstream version is
    the binary package's own (gcc-mingw-w64's runtime, "gcc-12 (= 12.2.0-14+deb12u1)"), else ()."""
    found = [match.groups() for match in map(_BUILT_USING.match, built_using.split(",")) if match]
    carried = [entry for entry in found if upstream_version(entry[1]) == upstream]
    return carried[0] if len(carried) == 1 else ()


def _dpkg_fields(package):
    """Source, Source version, Version and Built-Using of an installed package."""
    fields = "${source:Package}\t${source:Version}\t${Version}\t${Built-Using}"
    return subprocess.run(["dpkg-query", "-W", "-f", fields, package], check=True,
                          capture_output=True, text=True).stdout.split("\t")


def _installed_component(owner, shared):
    """The component of an input that an installed package holds (owner: as dpkg names it, libc6:amd64)."""
    source, source_version, version, built_using = _dpkg_fields(owner)
    upstream = upstream_version(version)
    package = owner.split(":")[0]
    return Component(name=source, version=version, upstream_version=upstream,
                     copyright_file=f"/usr/share/doc/{package}/copyright", built_from_source=False, shared=shared,
                     binary_packages=[package], source_version=source_version,
                     built_using=carried_source(built_using, upstream))


def trace_components(link_inputs, own_folders, dependency_prefixes, parts):
    """Components of one binary, sorted by key; raises UntracedInput for an input of unknown
    origin. Each part of a source package that the link took (parts: {source package:
    [licences.Part]}) is a component of its own, linked from ARCHIVE(MEMBER); what gave only parts
    is no input of the package's own entry."""
    dependencies = _dependency_archives(dependency_prefixes)
    own = [PurePath(os.path.realpath(folder)) for folder in own_folders]
    linked = [item for item in link_inputs if not any(PurePath(item.path).is_relative_to(f) for f in own)]
    owners = _dpkg_owners([item.path for item in linked if item.path not in dependencies])
    components = {}
    for item in linked:
        if item.path in dependencies:
            component, name = dependencies[item.path]
        elif item.path in owners:
            component, name = _installed_component(owners[item.path], item.shared), item.path
        else:
            raise UntracedInput(f"{item.path} belongs to no dependency prefix and no Debian package")
        members = item.members or [os.path.basename(item.path)]
        for part in parts.get(component.name, []):
            if os.path.basename(name) == part.archive and part.member in members:
                members = [taken for taken in members if taken != part.member]
                piece = f"{name}({part.member})"
                merge_component(components, replace(component, part=part, inputs=[piece],
                                                    members={piece: [part.member]}))
        if members:
            merge_component(components, replace(component, inputs=[name], members={name: members}))
    return sorted(components.values(), key=lambda c: c.key)


def merge_component(found, component):
    """Adds a component to found (Component.key -> Component), where the same component linked from
    other inputs or into another binary takes what this one took as well."""
    entry = found.setdefault(component.key, component)
    if entry is not component:
        entry.inputs = sorted({*entry.inputs, *component.inputs})
        entry.binary_packages = sorted({*entry.binary_packages, *component.binary_packages})
        for name, members in component.members.items():
            entry.members[name] = list(dict.fromkeys(entry.members.get(name, []) + members))
