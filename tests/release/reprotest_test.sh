#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the release in DIST_DIR again from its own source archive through Debian's reprotest,
# which varies the build's environment, and requires the same bytes of every artefact
# (diffoscope reports what differs). First a canary build, which depends on each variation, shows
# that the variations are applied: under the release's variations each of its files differs,
# without variations none does.
# Usage: reprotest_test.sh DIST_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIST_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd -P)
dist=$(cd "$1" && pwd -P)
. "$root/tests/scripts/lib/checks.sh"
for tool in reprotest disorderfs faketime; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian's reprotest, disorderfs, faketime): skipped"; exit 77; }
done
shopt -s nullglob extglob
archives=("$dist"/enrolment-reader-+([0-9.])-source.tar.gz)
shopt -u nullglob
[ ${#archives[@]} = 1 ] || { echo "want one source archive in $dist, found ${#archives[@]}" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-reprotest.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What the build may not depend on: the source and build folders, the time, the locale and time
# zone, the umask, the order of directory entries, HOME, PATH, the environment, the kernel
# name, address space layout and the number of CPUs. Only the user and group (which need a
# second account) and the host and domain names are not varied.
vary=+all,-user_group,-domain_host
varied=(build_path environment exec_path fileordering home kernel locales num_cpus time timezone umask aslr)

canary() {  # store variations
  mkdir -p "$work/canary"
  cp "$root/tests/release/reprotest_canary.sh" "$work/canary/"
  reprotest --vary="$2" --store-dir "$work/$1" -c ./reprotest_canary.sh "$work/canary" 'out/*' -- null
}
canary_differs() {  # store variation
  ! cmp -s "$work/$1/control/source-root/out/$2" "$work/$1/experiment-1/source-root/out/$2"
}
check_run "canary: the release's variations make its builds differ" 1 canary canary-varied "$vary"
for variation in "${varied[@]}"; do
  check_run "canary: $variation is varied" 0 canary_differs canary-varied "$variation"
done
check_run "canary: without variations its builds are the same" 0 canary canary-same -all
for variation in "${varied[@]}"; do
  check_run "canary: $variation is the same without variations" fail canary_differs canary-same "$variation"
done

# The release again, from its source archive, with the release in DIST_DIR as the control build.
# The dependency prefixes are the same: reprotest varies HOME, so the cache is named explicitly.
tar -xzf "${archives[0]}" -C "$work"
sources=("$work"/enrolment-reader-[0-9]*)
mkdir -p "$work/control/source-root"
cp -a "$dist" "$work/control/source-root/dist"
export ENROLMENT_READER_DEPS_CACHE=${ENROLMENT_READER_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/enrolment-reader/deps}
start=$(date +%s)
check_run "reprotest gives the same artefacts from the source archive" 0 \
  reprotest --vary="$vary" --control-build "$work/control" --store-dir "$work/reprotest" \
    -c scripts/release.sh "${sources[0]}" 'dist/*' -- null
check_contains "reprotest says the reproduction succeeded" "$CHECK_OUTPUT" '^Reproduction successful'
echo "reprotest build in $(( $(date +%s) - start )) s"
checks_done
