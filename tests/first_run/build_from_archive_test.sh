#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# A copy of the tree without git metadata or source-identity.txt (what `git archive HEAD` gives,
# like an archive downloaded from a forge), unpacked inside another git checkout whose commit is
# not its own, must build, with a warning that its source identity is unknown and the commit
# "unknown" for the Windows version resource, and must run
# `--list card` against the simulator with the exact document. scripts/release.sh alone refuses
# it, before it builds anything.
# Usage: build_from_archive_test.sh SOURCE_DIR
set -u
source_dir=$1
if ! command -v git >/dev/null || [ ! -e "$source_dir/.git" ]; then
  echo "SKIP: $source_dir is not a git checkout with git installed"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-archive.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Another project's checkout, with a commit of its own, around the copy.
outer=$work/outer
{ git init -q "$outer" && git -C "$outer" -c user.name=outer -c user.email=outer@localhost commit -q --allow-empty -m outer; } \
  || fail "making the outer checkout"
tree=$outer/tree
mkdir "$tree"
git -C "$source_dir" archive --format=tar HEAD | tar -x -C "$tree" || fail "git archive HEAD"
{ [ ! -e "$tree/.git" ] && [ ! -e "$tree/source-identity.txt" ]; } || fail "the archive carries a source identity"

cmake -S "$tree" -B "$work/build" -G Ninja -DENROLMENT_READER_BUILD_TESTS=OFF -DENROLMENT_READER_WERROR=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
grep -A3 '^CMake Warning' "$work/configure.log" | grep -q 'Source identity unknown: neither' \
  || { cat "$work/configure.log"; fail "no warning that the source identity is unknown"; }
grep -qx '#define ENROLMENT_READER_COMMIT "unknown"' "$work/build/app/version_info.h" \
  || fail "the version resource is not given the commit \"unknown\": $(cat "$work/build/app/version_info.h")"

cmake --build "$work/build" --target enrolment-reader >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log"; fail "build"; }
status=0
env -u ENROLMENT_READER_SIM_SCENARIO -u ENROLMENT_READER_SIM_TRACE \
  "$work/build/app/enrolment-reader" --list card >"$work/stdout" 2>"$work/stderr" || status=$?
printf '%s\n\n' '{"devices":[{"description":"Simulated card reader","id":"1-SIM0001","type":"card","vendor":"Simulator (no real reader)"}]}' \
  >"$work/want"
[ "$status" = 0 ] || fail "--list card exited with $status"
cmp -s "$work/want" "$work/stdout" || fail "--list card printed: $(od -c "$work/stdout" | head -n 20)"
[ ! -s "$work/stderr" ] || fail "--list card wrote to standard error: $(cat "$work/stderr")"

# The release's own install step stands aside: this is about the sources, not the machine.
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
status=0
ENROLMENT_READER_DIST=$work/dist "$tree/scripts/release.sh" >"$work/release.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "release.sh exited with $status on sources of unknown identity: $(tail -n 20 "$work/release.log")"
grep -q '^release: ERROR: cannot tell which commit these sources are (neither .*source-identity.txt nor git metadata' \
  "$work/release.log" || fail "release.sh did not say why it refused: $(cat "$work/release.log")"
[ ! -e "$work/dist" ] || fail "release.sh made $work/dist before it refused"
echo "built from git archive HEAD inside another checkout: commit unknown, --list card exact, release refused"
