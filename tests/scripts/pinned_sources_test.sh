#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Shows that scripts/build-deps.sh builds only the pinned sources, whether it fetches them
# through apt or takes them from a release's third-party source archive: a pinned version that
# cannot be had, a .dsc that is not the pinned one, a tarball or a cached file that differs from
# its .dsc all stop it, with a message that says so, before anything is built; taking them from
# the archive, it never calls apt, and the whole build from the archive alone, into an empty
# cache, gives the same Linux dependency prefix as the pinned sources through apt.
# Usage: pinned_sources_test.sh THIRD_PARTY_SOURCE_ARCHIVE
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$root/tests/scripts/lib/checks.sh"
. "$root/tests/scripts/lib/no-apt.sh"
. "$root/scripts/lib/targets.sh"
archive=$(readlink -f "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-pins.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A copy of the scripts (with the presets, which name the targets) whose pins can be changed, and
# the jsoncpp sources of the archive (the first package built, so every case stops there).
mkdir -p "$work/repo"
cp -R "$root/scripts" "$root/cmake" "$root/CMakePresets.json" "$work/repo/"
pins=$work/repo/scripts/pinned-sources.txt
cp "$pins" "$work/pins.original"
mkdir -p "$work/good"
tar -xzf "$archive" -C "$work/good" --strip-components=1 --wildcards '*/sources/libjsoncpp_*'
. "$root/scripts/lib/pins.sh"
version=$(pinned_version libjsoncpp)
dsc=libjsoncpp_$version.dsc
listed=$(/usr/bin/python3 -B "$root/scripts/release/debian_sources.py" dsc-files "$work/good/sources/$dsc")
orig=$(grep '\.orig\.tar\.' <<<"$listed" || true)
debian=$(grep '\.debian\.tar\.' <<<"$listed" || true)
check "the archive holds the pinned $dsc with an orig and a debian tarball" \
  "$(for file in "$dsc" "$orig" "$debian"; do [ -f "$work/good/sources/$file" ] && printf '%s ' "$file"; done)" \
  "$dsc $orig $debian "

fixture() {  # name -> a copy of the good sources to spoil
  cp -R "$work/good" "$work/$1"
  echo "$work/$1"
}
build_deps() {  # case third-party-source-or-empty -> runs the copied build-deps.sh with a fresh cache
  local case=$1 third_party=$2
  mkdir -p "$work/$case/cache" "$work/$case/tmp"
  env ENROLMENT_READER_DEPS_CACHE="$work/$case/cache" TMPDIR="$work/$case/tmp" \
    ${third_party:+ENROLMENT_READER_THIRD_PARTY_SOURCE=$third_party} \
    "$work/repo/scripts/build-deps.sh" x86_64-linux-gnu
}
stops_before_building() {  # case
  check "$1: no dependency prefix" "$(find "$work/$1/cache" -maxdepth 1 -type d -name 'x86_64-linux-gnu-*')" ""
}

# Through apt: a version that apt does not know (apt's own lists, nothing is downloaded).
sed -i "s/^libjsoncpp $version /libjsoncpp $version+gone1 /" "$pins"
check_run "apt: a pinned version that apt lacks stops the build" 1 build_deps apt-lacks ""
check_contains "apt: says which version cannot be had" "$CHECK_OUTPUT" \
  "ERROR: libjsoncpp $version\\+gone1, which .*pinned-sources.txt pins, cannot be had"
stops_before_building apt-lacks

# The prefix of the usual cache, built through apt if it is not there yet.
export_deps_prefix linux-release
usual=$(deps_prefix linux-release)

# Its record, as build-deps.sh writes it: each package in the order built, at its pinned version
# with its upstream version (of these, no epoch and no repack suffix but boost's +ds1) and its build
# commands, and every file it names in the prefix.
boost=$(pinned_version boost1.74)
record=$usual/share/enrolment-reader-deps/components.json
check "record: the target and each package built" \
  "$(jq -r '.target, (.components[] | "\(.source_package) \(.version) \(.upstream_version) \(.build_commands != [])")' \
    "$record")" "x86_64-linux-gnu
libjsoncpp $version ${version%-*} true
boost1.74 $boost ${boost%%+*} true"
check "record: every file it names is in the prefix" \
  "$(jq -r '.components[] | .source_files + .archives + .objects + [.copyright] | .[]' "$record" \
    | while read -r file; do [ -f "$usual/$file" ] || echo "missing: $file"; done)" ""

# From the archive, with apt unavailable.
(
  apt_unavailable "$work/no-apt"
  check_run "archive: a pinned version that the archive lacks stops the build" 1 build_deps archive-lacks "$work/good"
  check_contains "archive: says what it lacks" "$CHECK_OUTPUT" \
    "ERROR: libjsoncpp $version\\+gone1, which .* pins, is not in the third-party source archive"
  stops_before_building archive-lacks
  cp "$work/pins.original" "$pins"

  spoiled=$(fixture other-dsc)
  echo " " >>"$spoiled/sources/$dsc"
  check_run "archive: a .dsc other than the pinned one stops the build" 1 build_deps other-dsc "$spoiled"
  check_contains "archive: says the .dsc is not the pinned one" "$CHECK_OUTPUT" \
    "ERROR: $dsc has the SHA-256 [0-9a-f]{64}, but .* pins [0-9a-f]{64}: not the pinned source"
  stops_before_building other-dsc

  spoiled=$(fixture other-orig)
  printf x >>"$spoiled/sources/$orig"
  check_run "archive: a tarball that differs from its .dsc stops the build" 1 build_deps other-orig "$spoiled"
  check_contains "archive: names the tarball" "$CHECK_OUTPUT" "ERROR: files of $dsc that .* differ .*: $orig: FAILED"
  stops_before_building other-orig

  # A cache whose copy was changed after it was checked.
  mkdir -p "$work/cached/cache/sources/libjsoncpp_$version"
  cp "$work/good/sources/libjsoncpp_"* "$work/cached/cache/sources/libjsoncpp_$version/"
  touch "$work/cached/cache/sources/libjsoncpp_$version/.complete"
  printf x >>"$work/cached/cache/sources/libjsoncpp_$version/$debian"
  check_run "cache: a cached file that differs from its .dsc stops the build" 1 build_deps cached "$work/good"
  check_contains "cache: names the file" "$CHECK_OUTPUT" "ERROR: files of $dsc .*: $debian: FAILED"

  check_run "archive: the dependencies build from the archive alone" 0 build_deps whole "$archive"
  check_run "archive: the same prefix as through apt" 0 diff -r --no-dereference -q "$usual" \
    "$(printf '%s\n' "$CHECK_OUTPUT" | tail -n 1)"

  check "archive: apt never called" "$(apt_calls "$work/no-apt")" ""
  checks_done
)
