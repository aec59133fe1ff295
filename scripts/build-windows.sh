#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Cross-builds the Windows executable, the simulator DLLs and their ZIP packages for one or both
# targets: build/windows-i686 and build/windows-x86_64. Usage: build-windows.sh [i686|x86_64]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/build-tree.sh"
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --windows

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686 x86_64)
for arch in "${targets[@]}"; do
  target=windows-$arch
  start=$(date +%s)
  export_deps_prefix "$target"
  prefix=$(deps_prefix "$target")
  echo "dependencies for $arch: $prefix ($(( $(date +%s) - start )) s)" >&2
  start=$(date +%s)
  # shellcheck disable=SC2046 # the option is one word or none
  cmake --workflow --preset "$target" $(fresh_when_prefix_changed "build/$target" "$prefix")
  echo "Windows $arch build and packages in $(( $(date +%s) - start )) s" >&2
done
