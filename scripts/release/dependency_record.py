#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The record of a dependency prefix, share/enrolment-reader-deps/components.json: the target,
the install prefix, the toolchain, and for each Debian source package built into the prefix its
exact version, the source files as fetched, every build command as run, and the archives and
objects it installed. scripts/build-deps.sh writes it through this command line once it has built
them all; the release tools read it with read_record.

    dependency_record.py --output components.json --target TRIPLE --install-prefix PATH
        --compiler NAME --compiler-package NAME --compiler-version VERSION --cflags FLAGS --cxxflags FLAGS
        [--component SOURCE_PACKAGE VERSION [--source-file=PATH]... [--build-command=LINE]...
         [--archive=PATH]... [--object=PATH]...]...

Paths are relative to the prefix; each --source-file, --build-command, --archive and --object
belongs to the --component before it."""
import argparse
import json
import os
import sys

from debian_sources import upstream_version

MANIFEST = "share/enrolment-reader-deps/components.json"
FORMAT = 1
COPYRIGHT_FOLDER = "share/enrolment-reader-deps/copyright"
TOOLCHAIN = ("compiler", "compiler_package", "compiler_version", "cflags", "cxxflags")
# Option and key of each list of a component.
COMPONENT_LISTS = (("--source-file", "source_files"), ("--build-command", "build_commands"),
                   ("--archive", "archives"), ("--object", "objects"))


class RecordError(Exception):
    pass


def read_record(prefix):
    """The record of the dependency prefix at PREFIX, as a dict."""
    path = os.path.join(prefix, MANIFEST)
    with open(path, encoding="utf-8") as record_file:
        record = json.load(record_file)
    if record.get("format") != FORMAT:
        raise RecordError(f"{path}: format {record.get('format')!r}, expected {FORMAT}")
    return record


class AddComponent(argparse.Action):
    def __call__(self, parser, namespace, values, option_string=None):
        name, version = values
        if any(component["source_package"] == name for component in namespace.components):
            parser.exit(1, f"dependency_record: {name} is recorded twice\n")
        namespace.components.append({
            "source_package": name,
            "version": version,
            "upstream_version": upstream_version(version),
            **{key: [] for _, key in COMPONENT_LISTS},
            "copyright": f"{COPYRIGHT_FOLDER}/{name}",
        })


class AddToComponent(argparse.Action):
    def __call__(self, parser, namespace, values, option_string=None):
        if not namespace.components:
            parser.error(f"{option_string} comes before any --component")
        namespace.components[-1][self.dest].append(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--output", "--target", "--install-prefix", *(f"--{name}".replace("_", "-") for name in TOOLCHAIN)):
        parser.add_argument(option, required=True)
    parser.add_argument("--component", nargs=2, action=AddComponent, dest="components", default=[])
    for option, key in COMPONENT_LISTS:
        parser.add_argument(option, action=AddToComponent, dest=key)
    arguments = parser.parse_args()
    with open(arguments.output, "w", encoding="utf-8") as output:
        json.dump({
            "format": FORMAT,
            "target": arguments.target,
            "install_prefix": arguments.install_prefix,
            "toolchain": {name: getattr(arguments, name) for name in TOOLCHAIN},
            "components": arguments.components,
        }, output, indent=2, ensure_ascii=False)
        output.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
