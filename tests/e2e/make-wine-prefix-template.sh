#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Makes the Wine prefix in ENROLMENT_READER_WINE_PREFIX_TEMPLATE that the Wine tests copy, unless
# it is there already: once, before the tests that run side by side, so that none of them makes it
# while another copies it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/lib/wine.sh"
command -v wineboot >/dev/null || { echo "skipped: Wine is not installed (scripts/install-deps.sh --windows)" >&2; exit 77; }
[ -n "${ENROLMENT_READER_WINE_PREFIX_TEMPLATE:-}" ] || { echo "error: ENROLMENT_READER_WINE_PREFIX_TEMPLATE is not set" >&2; exit 1; }
trap wine_prefix_stop EXIT
start=$(date +%s%N)
wine_prefix_start "$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-wine-template-XXXXXX")" "$ENROLMENT_READER_WINE_PREFIX_TEMPLATE"
echo "wine prefix template ready in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
