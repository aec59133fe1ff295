#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Packs a release: each target's tool and simulator, as scripts/release.sh installed them in
WORK_DIR/TARGET-tool and WORK_DIR/TARGET-simulator, into the target's packages, then the two source
archives (docs/releasing.md says what each artefact holds). A package gets LICENSE,
THIRD-PARTY-NOTICES.txt (from the link maps of its binaries), BUILD-ENVIRONMENT.txt and its SPDX
document beside the installed files, and is packed deterministically. Each target's dependency
prefix is the one its variable names (scripts/lib/targets.py)."""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.append(os.path.join(HERE, os.pardir, "lib"))

from archives import list_files, write_tar_gz, write_zip  # noqa: E402
from components import UntracedInput  # noqa: E402
from dependency_record import MANIFEST, read_record  # noqa: E402
from inventory import take_inventory  # noqa: E402
from licences import StaticLinkRefused, UnknownLicence, read_table  # noqa: E402
from make_msi import MsiError, write_msi  # noqa: E402
from notices import render_notices  # noqa: E402
from project_files import IDENTITY, project_files  # noqa: E402
from sbom import SBOM_NAME_SUFFIX, render_sbom  # noqa: E402
from targets import read_targets  # noqa: E402

# Each system's packages, in the order they are made: (component, format).
PACKAGES = {"windows": [("tool", "zip"), ("tool", "msi"), ("simulator", "zip")],
            "linux": [("tool", "tar.gz"), ("simulator", "tar.gz")]}
DESCRIBED = {"tool": "enrolment-reader", "simulator": "enrolment-reader-simulator"}
# The Debian packages of the build tools, for BUILD-ENVIRONMENT.txt; {arch} is Debian's spelling of
# the target's architecture.
BUILD_TOOLS = {"windows": ["g++-mingw-w64-{arch}-posix", "gcc-mingw-w64-{arch}-posix", "binutils-mingw-w64-{arch}",
                           "mingw-w64-{arch}-dev", "cmake", "ninja-build", "python3"],
               "linux": ["g++-12", "gcc-12", "binutils", "libc6-dev", "cmake", "ninja-build", "python3"]}
MSI_TOOLS = ["wixl", "msitools", "faketime"]


def build_tools(target, kind, package_format, signed):
    tools = [tool.format(arch=target.arch.replace("_", "-")) for tool in BUILD_TOOLS[target.system]]
    if package_format == "msi":
        tools += MSI_TOOLS
    if signed and target.system == "windows" and kind == "tool":
        tools.append("osslsigncode")
    return tools


def render_environment(name, package, tools, components):
    lines = [f"Build environment of {name}", "",
             f"commit {package['commit']}", f"SOURCE_DATE_EPOCH {package['source_date_epoch']}", "",
             "Debian packages of the build tools:"]
    for tool in sorted(tools):
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Architecture}", tool],
                                capture_output=True, text=True)
        lines.append("  " + (result.stdout.strip() if result.returncode == 0 else f"{tool} (not installed)"))
    lines += ["", "Components linked in, by Debian source package:"]
    for component in components:
        how = "built from source" if component.built_from_source else "installed " + ", ".join(component.binary_packages)
        lines.append(f"  {component.label} {component.version} ({how})")
    return "\n".join(lines) + "\n"


def source_archive_names(version):
    return f"enrolment-reader-{version}-source", f"enrolment-reader-{version}-third-party-source"


def make_package(arguments, target, kind, name, package_format, table):
    """Completes a copy of the target's installed component (tool or simulator) into the package
    NAME.FORMAT and writes it."""
    file_name = f"{name}.{package_format}"
    build_dir = os.path.join(arguments.source_dir, "build", target.name)
    deps = os.environ[target.deps_variable]
    staging = os.path.join(arguments.work_dir, file_name)
    shutil.copytree(os.path.join(arguments.work_dir, f"{target.name}-{kind}"), staging, symlinks=True)
    # The binaries of the package: those for which the linker wrote a map beside them in the build
    # tree (cmake/Packaging.cmake).
    maps = {path.name.removesuffix(".map"): str(path) for path in pathlib.Path(build_dir).rglob("*.map")}
    binaries = {path: maps[os.path.basename(path)] for path in list_files(staging) if os.path.basename(path) in maps}
    inventory = take_inventory([(path, os.path.join(staging, path), map_path) for path, map_path in binaries.items()],
                               build_dir, [build_dir, arguments.source_dir], [deps], table)
    source_archive, third_party_source_archive = source_archive_names(arguments.version)
    package = {"file_name": file_name, "described": DESCRIBED[kind], "kind": kind, "version": arguments.version,
               "commit": arguments.commit, "source_date_epoch": arguments.source_date_epoch,
               "source_archive": f"{source_archive}.tar.gz",
               "third_party_source_archive": f"{third_party_source_archive}.tar.gz"}
    shutil.copyfile(os.path.join(arguments.source_dir, "LICENSE"), os.path.join(staging, "LICENSE"))
    pathlib.Path(staging, "THIRD-PARTY-NOTICES.txt").write_text(render_notices(package, inventory), encoding="utf-8")
    pathlib.Path(staging, "BUILD-ENVIRONMENT.txt").write_text(render_environment(
        name, package, build_tools(target, kind, package_format, arguments.signed), inventory.components),
        encoding="utf-8")
    sbom_name = name + SBOM_NAME_SUFFIX
    pathlib.Path(staging, sbom_name).write_text(render_sbom(package, staging, inventory), encoding="utf-8")
    output = os.path.join(arguments.output, file_name)
    if package_format == "zip":
        write_zip(staging, output, arguments.source_date_epoch)
    elif package_format == "msi":
        write_msi(staging, output, target.arch, arguments.version, arguments.commit, arguments.source_date_epoch)
    else:
        write_tar_gz(staging, output, arguments.source_date_epoch)
    if arguments.record:
        record = {key: package[key] for key in ("file_name", "kind", "described", "source_date_epoch")}
        record.update(build_dir=build_dir, source_dir=arguments.source_dir, deps=[deps], binaries=binaries)
        os.makedirs(arguments.record, exist_ok=True)
        pathlib.Path(arguments.record, file_name + ".json").write_text(
            json.dumps(record, indent=2, sort_keys=True), encoding="utf-8")


def write_source_archives(arguments, prefixes):
    epoch = arguments.source_date_epoch
    source_archive, third_party_source_archive = source_archive_names(arguments.version)
    identity = pathlib.Path(arguments.work_dir, IDENTITY)
    identity.write_text(f"commit={arguments.commit}\nsource_date_epoch={epoch}\nversion={arguments.version}\n",
                        encoding="utf-8")
    files = [(name, os.path.join(arguments.source_dir, name)) for name in project_files(arguments.source_dir)]
    write_tar_gz(None, os.path.join(arguments.output, f"{source_archive}.tar.gz"), epoch,
                 top_folder=f"enrolment-reader-{arguments.version}", extra_files=files + [(IDENTITY, identity)])

    third_party, sources = [], {}
    for prefix in prefixes:
        manifest = read_record(prefix)
        third_party.append((f"build-records/{manifest['target']}/components.json", os.path.join(prefix, MANIFEST)))
        for component in manifest["components"]:
            for relative in component["source_files"]:
                sources.setdefault(os.path.basename(relative), os.path.join(prefix, relative))
    third_party += [(f"sources/{name}", path) for name, path in sorted(sources.items())]
    third_party.append(("README.txt", os.path.join(HERE, "third-party-source-readme.txt")))
    write_tar_gz(None, os.path.join(arguments.output, f"{third_party_source_archive}.tar.gz"), epoch,
                 top_folder=third_party_source_archive, extra_files=third_party)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True, help="the folder of the installed trees, for scratch files too")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit", required=True)
    parser.add_argument("--source-date-epoch", type=int, required=True)
    parser.add_argument("--signed", action="store_true", help="the Windows executables are signed (osslsigncode)")
    parser.add_argument("--output", required=True, help="folder for the artefacts")
    parser.add_argument("--record", help="folder for a record of each package, read by check_release.py")
    arguments = parser.parse_args()
    table = read_table()
    targets = read_targets(arguments.source_dir)
    for target in targets:
        for kind, package_format in PACKAGES[target.system]:
            name = f"{DESCRIBED[kind]}-{arguments.version}-{target.system}-{target.arch}"
            try:
                make_package(arguments, target, kind, name, package_format, table)
            except (UntracedInput, UnknownLicence, StaticLinkRefused, MsiError) as error:
                print(f"make_package: {name}: {error}", file=sys.stderr)
                return 1
            print(f"{name}.{package_format}", file=sys.stderr)
    write_source_archives(arguments, [os.environ[target.deps_variable] for target in targets])
    return 0


if __name__ == "__main__":
    sys.exit(main())
