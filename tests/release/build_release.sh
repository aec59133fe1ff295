#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the release of this tree (scripts/release.sh) into DIST_DIR, with the records of its
# packages in RECORD_DIR, for the tests that check it. Sources whose commit is unknown (a copy of
# the tree without git metadata) cannot be released: then both folders are emptied and the test
# reports itself skipped.
# Usage: build_release.sh DIST_DIR RECORD_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIST_DIR RECORD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$root/scripts/lib/source-identity.sh"
read_source_identity "$root"
if [ "$source_commit" = unknown ]; then
  rm -rf "$1" "$2"
  echo "release: skipped, the sources have no known commit ($source_unknown_because)"
  exit 77
fi
ENROLMENT_READER_DIST=$1 ENROLMENT_READER_RELEASE_RECORDS=$2 exec "$root/scripts/release.sh"
