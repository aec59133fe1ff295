#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The record of a dependency prefix, share/enrolment-reader-deps/components.json: the target,
the install prefix, the toolchain, and for each Debian source package built into the prefix its
exact version, the source files as fetched, every build command as run, and the archives and
objects it installed. scripts/build-deps.sh writes it through this command line while it builds;
the release tools read it with read_record.

    dependency_record.py add-component --record FILE --source-package NAME --version VERSION
        [--source-file=PATH]... [--build-command=LINE]... [--archive=PATH]... [--object=PATH]...
    dependency_record.py write --record FILE --output components.json --target TRIPLE
        --install-prefix PATH --compiler NAME --compiler-package NAME --compiler-version VERSION
        --cflags FLAGS --cxxflags FLAGS

Paths are relative to the prefix. FILE collects the components between the two steps."""
import argparse
import json
import os
import sys

from debian_sources import upstream_version

MANIFEST = "share/enrolment-reader-deps/components.json"
FORMAT = 1
COPYRIGHT_FOLDER = "share/enrolment-reader-deps/copyright"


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


def _write_json(path, data):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as output:
        json.dump(data, output, indent=2, ensure_ascii=False)
        output.write("\n")
    os.replace(temporary, path)


def _read_components(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as record_file:
        return json.load(record_file)


def add_component(arguments):
    components = _read_components(arguments.record)
    if any(component["source_package"] == arguments.source_package for component in components):
        raise RecordError(f"{arguments.source_package} is recorded twice")
    components.append({
        "source_package": arguments.source_package,
        "version": arguments.version,
        "upstream_version": upstream_version(arguments.version),
        "source_files": arguments.source_file,
        "build_commands": arguments.build_command,
        "archives": arguments.archive,
        "objects": arguments.object,
        "copyright": f"{COPYRIGHT_FOLDER}/{arguments.source_package}",
    })
    _write_json(arguments.record, components)


def write_record(arguments):
    _write_json(arguments.output, {
        "format": FORMAT,
        "target": arguments.target,
        "install_prefix": arguments.install_prefix,
        "toolchain": {
            "compiler": arguments.compiler,
            "compiler_package": arguments.compiler_package,
            "compiler_version": arguments.compiler_version,
            "cflags": arguments.cflags,
            "cxxflags": arguments.cxxflags,
        },
        "components": _read_components(arguments.record),
    })


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    steps = parser.add_subparsers(dest="step", required=True)
    add = steps.add_parser("add-component")
    add.add_argument("--record", required=True)
    add.add_argument("--source-package", required=True)
    add.add_argument("--version", required=True)
    for option in ("--source-file", "--build-command", "--archive", "--object"):
        add.add_argument(option, action="append", default=[])
    write = steps.add_parser("write")
    for option in ("--record", "--output", "--target", "--install-prefix", "--compiler",
                   "--compiler-package", "--compiler-version", "--cflags", "--cxxflags"):
        write.add_argument(option, required=True)
    arguments = parser.parse_args()
    try:
        (add_component if arguments.step == "add-component" else write_record)(arguments)
    except RecordError as error:
        print(f"dependency_record: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
