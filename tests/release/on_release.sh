#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Runs a test of the release in DIST_DIR once it holds one (its SHA256SUMS); with none there, as
# when the release could not be built from these sources, the test reports itself skipped.
# Usage: on_release.sh DIST_DIR COMMAND [ARGUMENT...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DIST_DIR COMMAND [ARGUMENT...]" >&2; exit 2; }
if [ ! -f "$1/SHA256SUMS" ]; then
  echo "no release in $1 (see the test release.build): skipped"
  exit 77
fi
shift
exec "$@"
