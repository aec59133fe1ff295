#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Writes the two source archives of a release:
- enrolment-reader-VERSION-source.tar.gz: the project's files at the commit, with
  source-identity.txt (commit, source date, version), from which the same packages build
  without a git checkout;
- enrolment-reader-VERSION-third-party-source.tar.gz: the Debian source packages of the
  libraries that the dependency script builds and that are linked statically, as it fetched
  them, with its record of each dependency prefix (components.json: versions, archives and the
  exact build commands)."""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, os.pardir, "lib")]

from archives import write_tar_gz  # noqa: E402
from dependency_record import MANIFEST, read_record  # noqa: E402
from project_files import IDENTITY, project_files  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True, help="an empty scratch folder")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit", required=True)
    parser.add_argument("--source-date-epoch", type=int, required=True)
    parser.add_argument("--deps", action="append", default=[], help="a dependency prefix")
    parser.add_argument("--output", required=True)
    arguments = parser.parse_args()
    epoch = arguments.source_date_epoch

    identity = os.path.join(arguments.work_dir, IDENTITY)
    with open(identity, "w", encoding="utf-8") as identity_file:
        identity_file.write(f"commit={arguments.commit}\nsource_date_epoch={epoch}\nversion={arguments.version}\n")
    extra = [(name, os.path.join(arguments.source_dir, name)) for name in project_files(arguments.source_dir)]
    extra.append((IDENTITY, identity))
    top = f"enrolment-reader-{arguments.version}"
    source_archive = os.path.join(arguments.output, f"{top}-source.tar.gz")
    write_tar_gz(None, source_archive, epoch, top_folder=top, extra_files=extra)
    print(source_archive)

    third_party, sources = [], {}
    for prefix in arguments.deps:
        manifest = read_record(prefix)
        third_party.append((f"build-records/{manifest['target']}/components.json", os.path.join(prefix, MANIFEST)))
        for component in manifest["components"]:
            for relative in component["source_files"]:
                sources.setdefault(os.path.basename(relative), os.path.join(prefix, relative))
    third_party += [(f"sources/{name}", path) for name, path in sorted(sources.items())]
    third_party.append(("README.txt", os.path.join(HERE, "third-party-source-readme.txt")))
    third_party_archive = os.path.join(arguments.output, f"{top}-third-party-source.tar.gz")
    write_tar_gz(None, third_party_archive, epoch, top_folder=f"{top}-third-party-source", extra_files=third_party)
    print(third_party_archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
