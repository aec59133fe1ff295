#!/usr/bin/python3
"""Fails when a file names a folder of the machine that built it.

Usage: check-no-build-paths.py [--forbid FOLDER]... FILE_OR_FOLDER...

Searches every file given (folders: every file below them) for each forbidden folder, written
as UTF-8 or as UTF-16 (Windows' wide strings), followed by a slash or a backslash, or made into
a symbol name (every character but letters and digits an underscore). Always
forbidden: this checkout, the home folder, the dependency cache and the dependencies' temporary
build folders. A release binary built anywhere must not depend on where that was.
"""
import argparse
import os
import pathlib
import re
import sys
import tempfile


def default_folders():
    checkout = pathlib.Path(__file__).resolve().parent.parent
    home = os.path.expanduser("~")
    cache = os.environ.get("ENROLMENT_READER_DEPS_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(home, ".cache"), "enrolment-reader")
    folders = [str(checkout), os.path.realpath(cache), os.path.join(tempfile.gettempdir(), "enrolment-reader-deps.")]
    if home not in ("", "/"):
        folders.append(home)
    return folders


def needles(folder):
    folder = folder.rstrip("/")
    texts = [folder + "/", folder + "\\"] if not folder.endswith(".") else [folder]
    if folder.count("/") >= 2:
        # As tools make symbol names of paths (dlltool: /a/b-c/lib.a -> _a_b_c_lib_a).
        texts.append(re.sub("[^A-Za-z0-9]", "_", folder) + "_")
    return [(text, encoded) for text in texts for encoded in (text.encode(), text.encode("utf-16-le"))]


def files(roots):
    for root in roots:
        path = pathlib.Path(root)
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.is_file())
        elif path.is_file():
            yield path
        else:
            print(f"FAIL {path} does not exist")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--forbid", action="append", default=[], metavar="FOLDER")
    parser.add_argument("paths", nargs="+")
    arguments = parser.parse_args()
    folders = sorted(set(default_folders() + [os.path.abspath(f) for f in arguments.forbid]))
    found = 0
    scanned = 0
    for path in files(arguments.paths):
        data = path.read_bytes()
        scanned += 1
        for folder in folders:
            for text, encoded in needles(folder):
                if encoded in data:
                    found += 1
                    print(f"FAIL {path} names {text!r}")
    print(f"{scanned} files scanned for {', '.join(folders)}: {found} paths found")
    return 1 if found or scanned == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
