"""Which components went into a binary: every input of its link traced to the Debian source
package it came from. The project's own objects and archives (in the build or source folder)
are the binary itself; the libraries of a dependency prefix are described by that prefix's
share/enrolment-reader-deps/components.json; everything else belongs to an installed Debian
package (the toolchain's runtimes and the system's libraries)."""
import os
import subprocess
from dataclasses import dataclass, field

from dependency_record import read_record


class UntracedInput(Exception):
    pass


@dataclass
class Component:
    name: str  # the Debian source package
    version: str  # its exact Debian version
    upstreamVersion: str
    copyrightFile: str  # absolute path of its Debian copyright file
    builtFromSource: bool  # built by the dependency script, or an installed Debian package
    shared: bool = False
    binaryPackages: list = field(default_factory=list)
    inputs: list = field(default_factory=list)  # how the notices name what was linked
    sourceFiles: list = field(default_factory=list)
    buildCommands: list = field(default_factory=list)


def readDependencyManifest(prefix):
    """The components of one dependency prefix, keyed by the real path of each archive."""
    manifest = read_record(prefix)
    byArchive = {}
    for entry in manifest["components"]:
        component = Component(
            name=entry["source_package"],
            version=entry["version"],
            upstreamVersion=entry["upstream_version"],
            copyrightFile=os.path.join(prefix, entry["copyright"]),
            builtFromSource=True,
            sourceFiles=list(entry["source_files"]),
            buildCommands=list(entry["build_commands"]),
        )
        for archive in entry["archives"] + entry.get("objects", []):
            byArchive[os.path.realpath(os.path.join(prefix, archive))] = (component, archive)
    return byArchive


def _dpkgNames(path):
    """The names dpkg may know a file by: on a merged-/usr system /lib/x is /usr/lib/x."""
    names = [path]
    for merged in ("/usr/lib/", "/usr/bin/", "/usr/sbin/"):
        if path.startswith(merged):
            names.append(path[len("/usr"):])
    return names


def _dpkgOwners(paths):
    """Installed package owning each path (dpkg knows the paths as installed, links resolved)."""
    aliases = {name: path for path in paths for name in _dpkgNames(path)}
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


def _installedSource(package):
    fields = "${source:Package}\t${source:Version}\t${source:Upstream-Version}\t${Version}"
    output = subprocess.run(["dpkg-query", "-W", "-f", fields, package], check=True,
                            capture_output=True, text=True).stdout
    source, sourceVersion, upstream, version = output.split("\t")
    return source, version, upstream


def _isInside(path, folder):
    folder = os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def traceComponents(linkInputs, ownFolders, dependencyPrefixes):
    """Components of one binary, sorted by name; raises UntracedInput for an input of unknown
    origin."""
    dependencies = {}
    for prefix in dependencyPrefixes:
        dependencies.update(readDependencyManifest(prefix))
    components = {}
    installed = []
    for item in linkInputs:
        if any(_isInside(item.path, folder) for folder in ownFolders):
            continue
        if item.path in dependencies:
            component, archive = dependencies[item.path]
            component = components.setdefault(component.name, component)
            component.inputs.append(archive)
        else:
            installed.append(item)
    owners = _dpkgOwners([item.path for item in installed])
    for item in installed:
        package = owners.get(item.path)
        if package is None:
            raise UntracedInput(f"{item.path} belongs to no dependency prefix and no Debian package")
        source, version, upstream = _installedSource(package)
        package = package.split(":")[0]
        key = (source, item.shared)
        if key not in components:
            components[key] = Component(
                name=source, version=version, upstreamVersion=upstream,
                copyrightFile=f"/usr/share/doc/{package}/copyright", builtFromSource=False,
                shared=item.shared)
        component = components[key]
        if package not in component.binaryPackages:
            component.binaryPackages.append(package)
        component.inputs.append(item.path)
    for component in components.values():
        component.inputs.sort()
        component.binaryPackages.sort()
    return sorted(components.values(), key=lambda c: (c.name, c.shared))
