#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# The release's source archive, unpacked, carries the licence and copyright of every file
# (reuse lint), as the tree it was made from does.
# Usage: source_archive_reuse_test.sh DIST_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIST_DIR" >&2; exit 2; }
command -v reuse >/dev/null || { echo "reuse is missing (Debian's reuse): skipped"; exit 77; }
shopt -s nullglob extglob
archives=("$1"/enrolment-reader-+([0-9.])-source.tar.gz)
[ ${#archives[@]} = 1 ] || { echo "want one source archive in $1, found ${#archives[@]}" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-source-reuse.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "${archives[0]}" -C "$work"
sources=("$work"/*)
reuse --root "${sources[0]}" lint
