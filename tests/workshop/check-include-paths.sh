#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Fails when a C or C++ file of the repository includes a project header by any path but its path
# from the repository root ("readers/card/usb_sdk.h"): one header, one name, which the build's
# check of each target's includes (cmake/IncludeBoundaries.cmake) and every reader look up the
# same way, where a path beside the including file would be a second name for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
mapfile -d '' -t files < <(/usr/bin/python3 -B "$root/scripts/lib/project_files.py" "$root" --untracked --kind c)
wait $! || { echo "check-include-paths: cannot list the project's files" >&2; exit 1; }
status=0
for file in "${files[@]}"; do
  while IFS=: read -r line path; do
    case "/$path/" in
      */../* | */./*) ;;
      *) [ -f "$path" ] && continue ;;
    esac
    echo "$file:$line: \"$path\" is not a path from the repository root" >&2
    status=1
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done
exit $status
