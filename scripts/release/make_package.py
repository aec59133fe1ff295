#!/usr/bin/python3
"""Completes one binary package and writes it: adds LICENSE, THIRD-PARTY-NOTICES.txt (from the
link maps of its binaries), BUILD-ENVIRONMENT.txt and its SPDX document to a folder that holds
the installed files, then packs the folder deterministically."""
import argparse
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archives import writeTarGz, writeZip  # noqa: E402
from components import UntracedInput, traceComponents  # noqa: E402
from licences import UnknownLicence, licensingOf, readTable  # noqa: E402
from link_inputs import readLinkMap  # noqa: E402
from notices import renderNotices  # noqa: E402
from sbom import SBOM_NAME_SUFFIX, renderSbom  # noqa: E402

NOTICES = "THIRD-PARTY-NOTICES.txt"
ENVIRONMENT = "BUILD-ENVIRONMENT.txt"


def parseArguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--file-name", required=True, help="package name without extension")
    parser.add_argument("--format", choices=["zip", "tar.gz"], required=True)
    parser.add_argument("--kind", choices=["tool", "simulator"], required=True)
    parser.add_argument("--described", required=True, help="name of the described package")
    parser.add_argument("--staging", required=True, help="folder with the installed files")
    parser.add_argument("--binary", action="append", default=[], metavar="PATH=MAP",
                        help="a binary in the package and the linker map of its link")
    parser.add_argument("--build-dir", required=True, help="the folder the linker ran in")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--deps", action="append", default=[], help="a dependency prefix")
    parser.add_argument("--tool-package", action="append", default=[],
                        help="a Debian package of the build tools, for the environment record")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit", required=True)
    parser.add_argument("--source-date-epoch", type=int, required=True)
    parser.add_argument("--relink", required=True, help="how to relink, one paragraph")
    parser.add_argument("--output", required=True, help="folder for the package")
    parser.add_argument("--record", help="folder for a record of the package, read by check_release.py")
    return parser.parse_args()


def debianVersions(packages):
    lines = []
    for package in sorted(packages):
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${Architecture}", package],
                                capture_output=True, text=True)
        lines.append(result.stdout.strip() if result.returncode == 0 else f"{package} (not installed)")
    return lines


def renderEnvironment(arguments, components):
    lines = [f"Build environment of {arguments.file_name}", "",
             f"commit {arguments.commit}", f"SOURCE_DATE_EPOCH {arguments.source_date_epoch}", "",
             "Debian packages of the build tools:"]
    lines += [f"  {line}" for line in debianVersions(arguments.tool_package)]
    lines += ["", "Components linked in, by Debian source package:"]
    for component in components:
        how = "built from source" if component.builtFromSource else "installed " + ", ".join(component.binaryPackages)
        lines.append(f"  {component.name} {component.version} ({how})")
    return "\n".join(lines) + "\n"


def main():
    arguments = parseArguments()
    staging = arguments.staging
    ownFolders = [arguments.build_dir, arguments.source_dir]
    table = readTable()
    allComponents, binaries = {}, {}
    try:
        for binary in arguments.binary:
            path, mapPath = binary.split("=", 1)
            inputs = readLinkMap(mapPath, arguments.build_dir)
            components = traceComponents(inputs, ownFolders, arguments.deps)
            binaries[path] = sorted({c.name for c in components})
            for component in components:
                allComponents.setdefault((component.name, component.shared), component)
        components = sorted(allComponents.values(), key=lambda c: (c.name, c.shared))
        licensings = {}
        for component in components:
            with open(component.copyrightFile, encoding="utf-8") as copyrightFile:
                licensings[component.name] = licensingOf(component.name, copyrightFile.read(), table)
    except (UntracedInput, UnknownLicence) as error:
        print(f"make_package: {error}", file=sys.stderr)
        return 1

    package = {
        "fileName": f"{arguments.file_name}.{arguments.format}",
        "described": arguments.described,
        "kind": arguments.kind,
        "version": arguments.version,
        "commit": arguments.commit,
        "sourceDateEpoch": arguments.source_date_epoch,
        "sourceArchive": f"enrolment-reader-{arguments.version}-source.tar.gz",
        "thirdPartySourceArchive": f"enrolment-reader-{arguments.version}-third-party-source.tar.gz",
        "relink": arguments.relink.split("\n"),
    }
    shutil.copyfile(os.path.join(arguments.source_dir, "LICENSE"), os.path.join(staging, "LICENSE"))
    with open(os.path.join(staging, NOTICES), "w", encoding="utf-8") as notices:
        notices.write(renderNotices(package, components, licensings, binaries))
    with open(os.path.join(staging, ENVIRONMENT), "w", encoding="utf-8") as environment:
        environment.write(renderEnvironment(arguments, components))
    sbomName = arguments.file_name + SBOM_NAME_SUFFIX
    refTexts = {ref: text for licensing in licensings.values() for ref, text in licensing.refTexts.items()}
    sbom = renderSbom(package, staging, sbomName, components, licensings, refTexts)
    with open(os.path.join(staging, sbomName), "w", encoding="utf-8") as sbomFile:
        sbomFile.write(sbom)
    output = os.path.join(arguments.output, package["fileName"])
    if arguments.format == "zip":
        writeZip(staging, output, arguments.source_date_epoch)
    else:
        writeTarGz(staging, output, arguments.source_date_epoch)
    if arguments.record:
        record = {"fileName": package["fileName"], "kind": arguments.kind, "described": arguments.described,
                  "sourceDateEpoch": arguments.source_date_epoch, "buildDir": arguments.build_dir,
                  "sourceDir": arguments.source_dir, "deps": arguments.deps,
                  "binaries": dict(binary.split("=", 1) for binary in arguments.binary)}
        os.makedirs(arguments.record, exist_ok=True)
        with open(os.path.join(arguments.record, arguments.file_name + ".json"), "w", encoding="utf-8") as recordFile:
            json.dump(record, recordFile, indent=2, sort_keys=True)
    print(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
