#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Cross-builds the Windows executable and the simulator DLLs for the given architectures, or
# every Windows target of CMakePresets.json: build/windows-<arch>.
# Usage: build-windows.sh [ARCH]...   (ARCH: i686, x86_64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/build-tree.sh"
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --windows

arches=("$@")
if [ ${#arches[@]} -eq 0 ]; then
  for target in $(target_names_of windows); do arches+=("$(target_arch "$target")"); done
fi
for arch in "${arches[@]}"; do
  target=$(target_name "windows-$arch")
  start=$(date +%s)
  export_deps_prefix "$target"
  prefix=$(deps_prefix "$target")
  echo "dependencies for $arch: $prefix ($(( $(date +%s) - start )) s)" >&2
  start=$(date +%s)
  # shellcheck disable=SC2046 # the option is one word or none
  cmake --workflow --preset "$target" $(fresh_when_prefix_changed "build/$target" "$prefix")
  echo "Windows $arch build in $(( $(date +%s) - start )) s" >&2
done
