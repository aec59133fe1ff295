#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Rewrites scripts/pinned-sources.txt with the version and .dsc SHA-256 that apt's source lists
# give each package it pins: the highest version apt knows, or the one named (docs/releasing.md,
# "Pinned sources": run `apt-get update` first, then commit the changed file).
# Usage: update-pins.sh [SOURCE_PACKAGE=VERSION]...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
. "$here/lib/pins.sh"
die() { echo "update-pins: ERROR: $*" >&2; exit 1; }

declare -A wanted
for argument in "$@"; do
  [[ "$argument" == *=* ]] || die "usage: $0 [SOURCE_PACKAGE=VERSION]..."
  wanted[${argument%%=*}]=${argument#*=}
done
for name in "${!wanted[@]}"; do
  [ -n "$(pinned_version "$name")" ] || die "$name is not among the pinned packages ($PINS_FILE)"
done

new=$(mktemp)
trap 'rm -f "$new"' EXIT
# The file's comments and blank lines stay as they are.
grep -vE '^[[:space:]]*[^#[:space:]]' "$PINS_FILE" >"$new"
while read -r name old_version old_digest; do
  # "version sha256" of each .dsc that apt's source lists name for it, the highest version first.
  digests=$(apt-cache showsrc --only-source "$name" 2>/dev/null \
    | /usr/bin/python3 -B "$here/release/debian_sources.py" source-dscs)
  [ -n "$digests" ] || die "apt knows no source package $name (deb-src entry? apt-get update?)"
  version=${wanted[$name]:-${digests%% *}}
  digest=$(printf '%s\n' "$digests" | awk -v v="$version" '$1 == v { print $2; exit }')
  [ -n "$digest" ] || die "apt knows $name only in $(printf '%s\n' "$digests" | awk '{print $1}' | tr '\n' ' ')- not $version"
  [ "$version" = "$old_version" ] && [ "$digest" = "$old_digest" ] \
    || echo "update-pins: $name $old_version -> $version" >&2
  echo "$name $version $digest" >>"$new"
done < <(pinned_entries)
cat "$new" >"$PINS_FILE"
echo "update-pins: wrote $PINS_FILE" >&2
