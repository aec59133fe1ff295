#!/usr/bin/env bash
# Fails when a C or C++ file of the repository is not formatted as .clang-format says; lists the
# lines that differ. `clang-format-14 -i FILE` fixes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/source-files.sh"
project_c_sources "$root" | xargs -0 clang-format-14 --dry-run --Werror
