#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Fails when shellcheck, at its default severity, finds anything in a shell script of the
# project: each .sh file and each script whose first line names a shell, as
# scripts/lib/project_files.py lists them. What a script sources is read from the script's own
# folder. A finding that is meant stands with a `# shellcheck disable=SCnnnn # why` above it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
command -v shellcheck >/dev/null || { echo "skipped: shellcheck is not installed" >&2; exit 77; }
mapfile -d '' -t scripts < <(/usr/bin/python3 -B "$root/scripts/lib/project_files.py" "$root" --untracked --kind shell)
wait $! || { echo "check-shell-scripts: cannot list the project's files" >&2; exit 1; }
shellcheck --external-sources --source-path=SCRIPTDIR -- "${scripts[@]}"
