#!/usr/bin/python3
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
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archives import list_files, write_tar_gz  # noqa: E402
from dependency_record import MANIFEST, read_record  # noqa: E402

IDENTITY = "source-identity.txt"
NOT_SOURCES = ("build/", "dist/", ".git/")


def project_files(source_dir):
    """The files git tracks (as they are in the working tree), or, in an unpacked source archive,
    every file but build results."""
    # Only a checkout asks git, so an unpacked source archive needs no git installed.
    result = None
    if os.path.exists(os.path.join(source_dir, ".git")):
        result = subprocess.run(["git", "-C", source_dir, "ls-files", "-z"], capture_output=True, check=False)
    if result is not None and result.returncode == 0:
        files = [name for name in result.stdout.decode().split("\0") if name]
    else:
        files = [name for name in list_files(source_dir)
                 if not name.startswith(NOT_SOURCES) and name not in (IDENTITY, ".git")
                 and "__pycache__/" not in name]
    return [name for name in files if os.path.isfile(os.path.join(source_dir, name))]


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
    empty_folder = os.path.join(arguments.work_dir, "empty")
    os.makedirs(empty_folder, exist_ok=True)
    source_archive = os.path.join(arguments.output, f"{top}-source.tar.gz")
    write_tar_gz(empty_folder, source_archive, epoch, top_folder=top, extra_files=extra)
    print(source_archive)

    third_party, sources = [], {}
    for prefix in arguments.deps:
        manifest = read_record(prefix)
        third_party.append((f"build-records/{manifest['target']}/components.json", os.path.join(prefix, MANIFEST)))
        for component in manifest["components"]:
            for relative in component["source_files"]:
                sources.setdefault(os.path.basename(relative), os.path.join(prefix, relative))
    third_party += [(f"sources/{name}", path) for name, path in sorted(sources.items())]
    third_party.append(("README.txt", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "third-party-source-readme.txt")))
    third_party_archive = os.path.join(arguments.output, f"{top}-third-party-source.tar.gz")
    write_tar_gz(empty_folder, third_party_archive, epoch, top_folder=f"{top}-third-party-source", extra_files=third_party)
    print(third_party_archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
