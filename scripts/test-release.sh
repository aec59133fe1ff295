#!/usr/bin/env bash
# Builds the release (scripts/release.sh), checks every package, then builds it again from the
# release's own source archive, unpacked into another folder (so with another source folder and
# other build folders, against the same dependency prefixes), and compares the two SHA256SUMS.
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

second=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-second.XXXXXX")
trap 'rm -rf "$second"' EXIT
tar -xzf "$root/dist/enrolment-reader-$version-source.tar.gz" -C "$second"
start=$(date +%s)
(cd "$second/enrolment-reader-$version" && scripts/release.sh 2>"$second/release.log") ||
  { tail -n 40 "$second/release.log" >&2; exit 1; }
echo "second release build in $(( $(date +%s) - start )) s" >&2

# No package may name a folder of the machine that built it.
mkdir "$second/unpacked"
for artefact in "$root"/dist/*.zip "$root"/dist/*.tar.gz; do
  into=$second/unpacked/$(basename "$artefact")
  mkdir "$into"
  case "$artefact" in
    *.zip) /usr/bin/python3 -m zipfile -e "$artefact" "$into" ;;
    *) tar -xzf "$artefact" -C "$into" ;;
  esac
done
/usr/bin/python3 "$root/scripts/check-no-build-paths.py" "$second/unpacked"
check_run "reproducible release: the same SHA256SUMS from the source archive" 0 \
  diff "$root/dist/SHA256SUMS" "$second/enrolment-reader-$version"/dist/SHA256SUMS
checks_done
