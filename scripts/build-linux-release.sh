#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the self-contained Linux release binary and the simulator libraries beside it in
# build/linux-release, against static dependencies built from Debian's sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --release
build_release_target linux-release "Linux release"
