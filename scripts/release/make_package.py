#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Completes one binary package and writes it: adds LICENSE, THIRD-PARTY-NOTICES.txt (from the
link maps of its binaries), BUILD-ENVIRONMENT.txt and its SPDX document to a folder that holds
the installed files, then packs the folder deterministically."""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archives import write_tar_gz, write_zip  # noqa: E402
from components import UntracedInput  # noqa: E402
from inventory import take_inventory  # noqa: E402
from licences import StaticLinkRefused, UnknownLicence, read_table  # noqa: E402
from make_msi import MsiError, write_msi  # noqa: E402
from notices import render_notices  # noqa: E402
from sbom import SBOM_NAME_SUFFIX, render_sbom  # noqa: E402


def render_environment(arguments, components):
    lines = [f"Build environment of {arguments.file_name}", "",
             f"commit {arguments.commit}", f"SOURCE_DATE_EPOCH {arguments.source_date_epoch}", "",
             "Debian packages of the build tools:"]
    for package in sorted(arguments.tool_package):
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Architecture}", package],
                                capture_output=True, text=True)
        lines.append("  " + (result.stdout.strip() if result.returncode == 0 else f"{package} (not installed)"))
    lines += ["", "Components linked in, by Debian source package:"]
    for component in components:
        how = "built from source" if component.built_from_source else "installed " + ", ".join(component.binary_packages)
        lines.append(f"  {component.label} {component.version} ({how})")
    return "\n".join(lines) + "\n"


def make_package(arguments):
    staging = arguments.staging
    inventory = take_inventory([(path, os.path.join(staging, path), map_path) for path, map_path in arguments.binary],
                               arguments.build_dir, [arguments.build_dir, arguments.source_dir], arguments.deps,
                               read_table())
    package = {key: getattr(arguments, key) for key in ("described", "kind", "version", "commit", "source_date_epoch")}
    package.update(file_name=f"{arguments.file_name}.{arguments.format}",
                   source_archive=f"enrolment-reader-{arguments.version}-source.tar.gz",
                   third_party_source_archive=f"enrolment-reader-{arguments.version}-third-party-source.tar.gz")
    shutil.copyfile(os.path.join(arguments.source_dir, "LICENSE"), os.path.join(staging, "LICENSE"))
    # What each binary contains, by name, as the notices list it.
    named = {path: {"components": sorted({name for name, _ in parts["components"]}), "vendor": parts["vendor"]}
             for path, parts in inventory.binaries.items()}
    pathlib.Path(staging, "THIRD-PARTY-NOTICES.txt").write_text(render_notices(
        package, inventory.components, inventory.licensings, inventory.vendor, named, inventory.not_owed),
        encoding="utf-8")
    pathlib.Path(staging, "BUILD-ENVIRONMENT.txt").write_text(render_environment(arguments, inventory.components),
                                                              encoding="utf-8")
    sbom_name = arguments.file_name + SBOM_NAME_SUFFIX
    pathlib.Path(staging, sbom_name).write_text(render_sbom(
        package, staging, sbom_name, inventory.components, inventory.licensings, inventory.ref_texts(),
        inventory.vendor, inventory.binaries), encoding="utf-8")
    output = os.path.join(arguments.output, package["file_name"])
    if arguments.format == "zip":
        write_zip(staging, output, arguments.source_date_epoch)
    elif arguments.format == "msi":
        write_msi(staging, output, arguments.target.split("-", 1)[1], arguments.version, arguments.commit,
                  arguments.source_date_epoch)
    else:
        write_tar_gz(staging, output, arguments.source_date_epoch)
    if arguments.record:
        record = {key: getattr(arguments, key) for key in ("kind", "described", "source_date_epoch", "build_dir",
                                                           "source_dir", "deps")}
        record.update(file_name=package["file_name"], binaries=dict(arguments.binary))
        os.makedirs(arguments.record, exist_ok=True)
        pathlib.Path(arguments.record, package["file_name"] + ".json").write_text(
            json.dumps(record, indent=2, sort_keys=True), encoding="utf-8")
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--file-name", required=True, help="package name without extension")
    parser.add_argument("--format", choices=["zip", "tar.gz", "msi"], required=True)
    parser.add_argument("--target", required=True, help="the build target: windows-i686, windows-x86_64, linux-release")
    parser.add_argument("--kind", choices=["tool", "simulator"], required=True)
    parser.add_argument("--described", required=True, help="name of the described package")
    parser.add_argument("--staging", required=True, help="folder with the installed files")
    parser.add_argument("--binary", action="append", default=[], metavar="PATH=MAP",
                        type=lambda text: text.split("=", 1),
                        help="a binary in the package and the linker map of its link")
    parser.add_argument("--build-dir", required=True, help="the folder the linker ran in")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--deps", action="append", default=[], help="a dependency prefix")
    parser.add_argument("--tool-package", action="append", default=[],
                        help="a Debian package of the build tools, for the environment record")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit", required=True)
    parser.add_argument("--source-date-epoch", type=int, required=True)
    parser.add_argument("--output", required=True, help="folder for the package")
    parser.add_argument("--record", help="folder for a record of the package, read by check_release.py")
    arguments = parser.parse_args()
    try:
        print(make_package(arguments))
    except (UntracedInput, UnknownLicence, StaticLinkRefused, MsiError) as error:
        print(f"make_package: {arguments.file_name}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
