#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the self-contained Linux release binary and the simulator libraries beside it in
# build/linux-release, against static dependencies built from Debian's sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/build-tree.sh"
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --release
start=$(date +%s)
export_deps_prefix linux-release
prefix=$(deps_prefix linux-release)
echo "dependencies for Linux: $prefix ($(( $(date +%s) - start )) s)" >&2
start=$(date +%s)
# shellcheck disable=SC2046 # the option is one word or none
cmake --workflow --preset linux-release $(fresh_when_prefix_changed build/linux-release "$prefix")
echo "Linux release build in $(( $(date +%s) - start )) s" >&2
