#!/usr/bin/python3
"""Writes the two source archives of a release:
- enrolment-reader-VERSION-source.tar.gz: the project's files at the commit, with
  source-identity.txt (commit, source date, version), from which the same packages build
  without a git checkout;
- enrolment-reader-VERSION-third-party-source.tar.gz: the Debian source packages of every
  library linked statically, as the dependency script fetched them, with its record of each
  dependency prefix (components.json: versions, archives and the exact build commands)."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archives import listFiles, writeTarGz  # noqa: E402
from dependency_record import MANIFEST, read_record  # noqa: E402

IDENTITY = "source-identity.txt"
NOT_SOURCES = ("build/", "dist/", ".git/")


def projectFiles(sourceDir):
    """The files git tracks (as they are in the working tree), or, in an unpacked source archive,
    every file but build results."""
    result = subprocess.run(["git", "-C", sourceDir, "ls-files", "-z"], capture_output=True)
    if result.returncode == 0 and os.path.exists(os.path.join(sourceDir, ".git")):
        files = [name for name in result.stdout.decode().split("\0") if name]
    else:
        files = [name for name in listFiles(sourceDir)
                 if not name.startswith(NOT_SOURCES) and name not in (IDENTITY, ".git")
                 and "__pycache__/" not in name]
    return [name for name in files if os.path.isfile(os.path.join(sourceDir, name))]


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
    with open(identity, "w", encoding="utf-8") as identityFile:
        identityFile.write(f"commit={arguments.commit}\nsource_date_epoch={epoch}\nversion={arguments.version}\n")
    extra = [(name, os.path.join(arguments.source_dir, name)) for name in projectFiles(arguments.source_dir)]
    extra.append((IDENTITY, identity))
    top = f"enrolment-reader-{arguments.version}"
    emptyFolder = os.path.join(arguments.work_dir, "empty")
    os.makedirs(emptyFolder, exist_ok=True)
    sourceArchive = os.path.join(arguments.output, f"{top}-source.tar.gz")
    writeTarGz(emptyFolder, sourceArchive, epoch, topFolder=top, extraFiles=extra)
    print(sourceArchive)

    thirdParty, sources = [], {}
    for prefix in arguments.deps:
        manifest = read_record(prefix)
        thirdParty.append((f"build-records/{manifest['target']}/components.json", os.path.join(prefix, MANIFEST)))
        for component in manifest["components"]:
            for relative in component["source_files"]:
                sources.setdefault(os.path.basename(relative), os.path.join(prefix, relative))
    thirdParty += [(f"sources/{name}", path) for name, path in sorted(sources.items())]
    thirdParty.append(("README.txt", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "third-party-source-readme.txt")))
    thirdPartyArchive = os.path.join(arguments.output, f"{top}-third-party-source.tar.gz")
    writeTarGz(emptyFolder, thirdPartyArchive, epoch, topFolder=f"{top}-third-party-source", extraFiles=thirdParty)
    print(thirdPartyArchive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
