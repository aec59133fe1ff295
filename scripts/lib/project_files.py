#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The project's own files: one listing for the checks that read them and for the source archive.

    project_files.py ROOT [--untracked] [--kind c|shell]

In a git checkout: the files git tracks, as they are in the working tree; with --untracked also
those it would track (untracked, and under no ignore rule), so that a check sees a new file
before it is added. In a copy of the tree without git metadata of its own (an unpacked source
archive), or where git cannot tell: every file but build results (build/, dist/), git metadata,
the source identity that a source archive adds, and Python's byte code. --kind c keeps the C and
C++ files, --kind shell the shell scripts (.sh, or a shell named by the first line's #!).
Printed as paths from ROOT, sorted bytewise, each followed by a NUL byte."""
import argparse
import os
import pathlib
import re
import subprocess
import sys

# Written into a source archive beside the project's files (scripts/release/make_package.py).
IDENTITY = "source-identity.txt"
NOT_SOURCES = ("build/", "dist/", ".git/")
C_SUFFIXES = (".c", ".h", ".cpp", ".hpp")
SHELL_SHEBANG = re.compile(rb"#!\s*\S*/(?:env\s+)?(?:ba|da|k)?sh(?:\s|$)")


def _git_files(root, untracked):
    """The files git lists, or None when git cannot tell."""
    command = ["git", "-C", root, "ls-files", "-z", "--cached"]
    if untracked:
        command += ["--others", "--exclude-standard"]
    try:
        listed = subprocess.run(command, capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [name for name in os.fsdecode(listed).split("\0") if name]


def _all_files(root):
    files = (path.relative_to(root).as_posix() for path in pathlib.Path(root).rglob("*"))
    return [name for name in files
            if not name.startswith(NOT_SOURCES) and name not in (IDENTITY, ".git") and "__pycache__/" not in name]


def is_shell_script(root, name):
    if name.endswith(".sh"):
        return True
    with open(os.path.join(root, name), "rb") as script:
        return SHELL_SHEBANG.match(script.readline()) is not None


KINDS = {"c": lambda root, name: name.endswith(C_SUFFIXES), "shell": is_shell_script}


def project_files(root, untracked=False, kind=None):
    """The project's files below ROOT as paths from it, sorted bytewise; KIND: None, "c" or "shell"."""
    # Only a checkout of its own asks git, so an unpacked source archive needs no git installed.
    files = _git_files(root, untracked) if os.path.exists(os.path.join(root, ".git")) else None
    if files is None:
        files = _all_files(root)
    files = [name for name in files if os.path.isfile(os.path.join(root, name))]
    if kind is not None:
        files = [name for name in files if KINDS[kind](root, name)]
    return sorted(set(files), key=os.fsencode)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--untracked", action="store_true")
    parser.add_argument("--kind", choices=sorted(KINDS))
    arguments = parser.parse_args()
    sys.stdout.buffer.write(b"".join(os.fsencode(name) + b"\0"
                                     for name in project_files(arguments.root, arguments.untracked, arguments.kind)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
