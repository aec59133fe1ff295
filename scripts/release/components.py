# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Which components went into a binary: every input of its link traced to the Debian source
package it came from. The project's own objects and archives (in the build or source folder)
are the binary itself; the libraries of a dependency prefix are described by that prefix's
share/enrolment-reader-deps/components.json; everything else belongs to an installed Debian
package (the toolchain's runtimes and the system's libraries)."""
import os
import subprocess
from dataclasses import dataclass, field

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

    @property
    def purl(self):
        return (f"pkg:deb/debian/{self.name}@{self.source_version or self.version}"
                f"?arch=source&distro={DISTRIBUTION}")


def read_dependency_manifest(prefix):
    """The components of one dependency prefix, keyed by the real path of each archive."""
    manifest = read_record(prefix)
    by_archive = {}
    for entry in manifest["components"]:
        component = Component(
            name=entry["source_package"],
            version=entry["version"],
            upstream_version=entry["upstream_version"],
            copyright_file=os.path.join(prefix, entry["copyright"]),
            built_from_source=True,
        )
        for archive in entry["archives"] + entry.get("objects", []):
            by_archive[os.path.realpath(os.path.join(prefix, archive))] = (component, archive)
    return by_archive


def _dpkg_names(path):
    """The names dpkg may know a file by: on a merged-/usr system /lib/x is /usr/lib/x."""
    names = [path]
    for merged in ("/usr/lib/", "/usr/bin/", "/usr/sbin/"):
        if path.startswith(merged):
            names.append(path[len("/usr"):])
    return names


def _dpkg_owners(paths):
    """Installed package owning each path (dpkg knows the paths as installed, links resolved)."""
    aliases = {name: path for path in paths for name in _dpkg_names(path)}
    if not aliases:
        return {}
    # One query for all: names that no package owns are left out of the answer.
    result = subprocess.run(["dpkg-query", "-S", *aliases], capture_output=True, text=True)
    owners = {}
    for line in result.stdout.splitlines():
        packages, name = line.split(": ", 1)
        if name in aliases:
            # Qualified by architecture where several are installed (libc6:amd64, libc6:i386).
            owners[aliases[name]] = packages.split(",")[0].strip()
    return owners


def _installed_source(package):
    fields = "${source:Package}\t${source:Version}\t${source:Upstream-Version}\t${Version}"
    output = subprocess.run(["dpkg-query", "-W", "-f", fields, package], check=True,
                            capture_output=True, text=True).stdout
    source, source_version, _, version = output.split("\t")
    return source, source_version, version, upstream_version(version)


def _is_inside(path, folder):
    folder = os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def trace_components(link_inputs, own_folders, dependency_prefixes):
    """Components of one binary, sorted by name; raises UntracedInput for an input of unknown
    origin."""
    dependencies = {}
    for prefix in dependency_prefixes:
        dependencies.update(read_dependency_manifest(prefix))
    components = {}
    installed = []
    for item in link_inputs:
        if any(_is_inside(item.path, folder) for folder in own_folders):
            continue
        if item.path in dependencies:
            component, archive = dependencies[item.path]
            component = components.setdefault(component.name, component)
            if archive not in component.inputs:
                component.inputs.append(archive)
            component.members.setdefault(archive, []).extend(item.members)
        else:
            installed.append(item)
    owners = _dpkg_owners([item.path for item in installed])
    for item in installed:
        package = owners.get(item.path)
        if package is None:
            raise UntracedInput(f"{item.path} belongs to no dependency prefix and no Debian package")
        source, source_version, version, upstream = _installed_source(package)
        package = package.split(":")[0]
        key = (source, item.shared)
        if key not in components:
            components[key] = Component(
                name=source, version=version, upstream_version=upstream,
                copyright_file=f"/usr/share/doc/{package}/copyright", built_from_source=False,
                shared=item.shared, source_version=source_version)
        component = components[key]
        if package not in component.binary_packages:
            component.binary_packages.append(package)
        component.inputs.append(item.path)
        component.members[item.path] = item.members or [os.path.basename(item.path)]
    for component in components.values():
        component.inputs.sort()
        component.binary_packages.sort()
    return sorted(components.values(), key=lambda c: (c.name, c.shared))
