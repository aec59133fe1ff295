#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Fails when a C or C++ file of the repository is not formatted as .clang-format says; lists the
# lines that differ. `clang-format-14 -i FILE` fixes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
command -v clang-format-14 >/dev/null || { echo "skipped: clang-format-14 is not installed" >&2; exit 77; }
/usr/bin/python3 -B "$root/scripts/lib/project_files.py" "$root" --untracked --kind c |
  xargs -0 clang-format-14 --dry-run --Werror
