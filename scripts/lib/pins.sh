# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Reads scripts/pinned-sources.txt: "source-package version sha256-of-the-dsc" a line, '#' starts
# a comment. Source it; it defines functions only.
PINS_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)/pinned-sources.txt

pinned_entries() {  # -> "name version sha256" a line
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$PINS_FILE"
}

pinned_field() {  # source-package field-number -> the field, or nothing when not pinned
  pinned_entries | awk -v name="$1" -v field="$2" '$1 == name { print $field; exit }'
}

pinned_version() { pinned_field "$1" 2; }
pinned_dsc_sha256() { pinned_field "$1" 3; }
