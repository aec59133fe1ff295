#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the release (scripts/release.sh), checks every package, then builds it again from the
# release's own source archive through Debian's reprotest, which varies the build's environment
# (see below), and requires the same bytes of every artefact; diffoscope reports what differs.
# Sources whose commit is unknown (a copy of the tree without git metadata) cannot be released:
# then it reports itself skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
. "$root/scripts/lib/checks.sh"
cd "$root"
# The identity is read by cmake, which the release's own install step would bring too late.
"$root/scripts/install-deps.sh"
. "$root/scripts/lib/source-identity.sh"
read_source_identity "$root"
if [ "$source_commit" = unknown ]; then
  echo "reproducible release: skipped, the sources have no known commit ($source_unknown_because)"
  exit 0
fi
version=$source_version
"$root/scripts/release.sh"
/usr/bin/python3 "$root/scripts/release/check_release.py" "$root/dist" "$root/build/release-records"
ENROLMENT_READER_WINE_PREFIX_TEMPLATE=${ENROLMENT_READER_WINE_PREFIX_TEMPLATE:-$root/build/default/tests/wine-prefix} \
  "$root/tests/scripts/msi_test.sh" "$root/dist"

# The same release again, from the release's own source archive, through reprotest: its build
# varies what a build may not depend on (the source and build folders, the time, the locale and
# time zone, the umask, the order of directory entries, HOME, PATH, the environment, the kernel
# name, address space layout and the number of CPUs) and must give every artefact of dist/ byte
# for byte, as the build above gave them. Only the user and group (which need a second account)
# and the host and domain names are not varied. The dependency prefixes are the same: reprotest
# varies HOME, so the cache is named explicitly.
second=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-second.XXXXXX")
trap 'rm -rf "$second"' EXIT
tar -xzf "$root/dist/enrolment-reader-$version-source.tar.gz" -C "$second"
check_run "the source archive carries the licence and copyright of every file" 0 \
  reuse --root "$second/enrolment-reader-$version" lint
mkdir -p "$second/control/source-root"
cp -a "$root/dist" "$second/control/source-root/dist"
export ENROLMENT_READER_DEPS_CACHE=${ENROLMENT_READER_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/enrolment-reader/deps}
start=$(date +%s)
check_run "reproducible release: reprotest gives the same artefacts from the source archive" 0 \
  reprotest --vary=+all,-user_group,-domain_host --control-build "$second/control" \
    --store-dir "$second/reprotest" -c scripts/release.sh "$second/enrolment-reader-$version" 'dist/*' -- null
printf '%s\n' "$CHECK_OUTPUT" | grep -E '^(Reproduction successful|No differences in)' >&2 || true
echo "reprotest build in $(( $(date +%s) - start )) s" >&2
check_run "the release signed with a throwaway Authenticode key" 0 \
  "$root/tests/scripts/signed_release_test.sh" "$root/dist"
printf '%s\n' "$CHECK_OUTPUT" | tail -n 1 >&2
checks_done
