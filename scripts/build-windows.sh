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
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --windows

targets=("${@/#/windows-}")
[ $# -gt 0 ] || mapfile -t targets < <(target_names_of windows)
for target in "${targets[@]}"; do
  target=$(target_name "$target")
  build_release_target "$target" "Windows $(target_arch "$target")"
done
