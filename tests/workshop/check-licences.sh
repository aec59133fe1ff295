#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Fails when a file of the repository does not carry its licence and copyright as REUSE reads
# them: LICENSES/, the files' SPDX headers, .reuse/dep5.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v reuse >/dev/null || { echo "skipped: reuse is not installed" >&2; exit 77; }
exec reuse --root "$root" lint
