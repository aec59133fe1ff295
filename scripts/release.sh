#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds every release artefact into dist/ (or $ENROLMENT_READER_DIST): docs/releasing.md says
# what each holds, how they are signed and why the same commit gives the same bytes wherever it
# is built (SOURCE_DATE_EPOCH is the commit's date). Works in a git checkout and in an unpacked
# source archive (which carries its commit and date in source-identity.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"
release=$root/scripts/release
. "$root/scripts/lib/targets.sh"
dist=${ENROLMENT_READER_DIST:-$root/dist}
# No byte code beside the release scripts: an unpacked source archive must stay as it was.
export PYTHONDONTWRITEBYTECODE=1

"$root/scripts/install-deps.sh" --windows --release

. "$root/scripts/lib/source-identity.sh"
read_source_identity "$root"
if [ "$source_commit" = unknown ]; then
  echo "release: ERROR: cannot tell which commit these sources are ($source_unknown_because):" \
    "release from a git checkout (with git installed) or from an unpacked release source archive," \
    "which carries source-identity.txt" >&2
  exit 1
fi
version=$source_version commit=$source_commit
# A version is released with its section in CHANGELOG.md, which publishes its MSIs' ProductCodes
# (an administrator removes an installed version by its code): none, and the release stops here.
/usr/bin/python3 "$release/changelog.py" "$root/CHANGELOG.md" "$version"
export SOURCE_DATE_EPOCH=$source_date_epoch
echo "release $version, commit $commit, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH" >&2

# What each package was made from, for tests/release/check_release.py.
records=${ENROLMENT_READER_RELEASE_RECORDS:-$root/build/release-records}
rm -rf "$dist" "$records"
mkdir -p "$dist"
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# With an Authenticode key, the Windows executables are signed before they are packed, and the
# MSIs once they are made.
authenticode_key=${ENROLMENT_READER_AUTHENTICODE_KEY:-}
sign_windows() {  # file...
  [ -z "$authenticode_key" ] || "$release/sign-authenticode.sh" "$@"
}

# Each target built against its dependency prefix (exported for make_package.py too), and its tool
# and simulator installed in $work/TARGET-tool and $work/TARGET-simulator.
for target in $(target_names); do
  export_deps_prefix "$target" --keep-given
  build=$root/build/$target
  # What scripts/build-windows.sh or scripts/build-linux-release.sh built, if current, is only checked.
  target_workflow "$target" >/dev/null
  for component in tool simulator; do
    cmake --install "$build" --strip --component "$component" --prefix "$work/$target-$component" >/dev/null
  done
  # Signed once, the executable goes into both the ZIP and the MSI: a time stamp differs at
  # every signing.
  [ "$(target_system "$target")" != windows ] || sign_windows "$work/$target-tool/bin/enrolment-reader.exe"
done
# Every package, named on standard error as it is made, then the source archives.
/usr/bin/python3 "$release/make_package.py" --source-dir "$root" --work-dir "$work" --version "$version" \
  --commit "$commit" --source-date-epoch "$SOURCE_DATE_EPOCH" ${authenticode_key:+--signed} --output "$dist" \
  --record "$records"
sign_windows "$dist"/*.msi

# SHA256SUMS: every other artefact, in the C locale's order.
(cd "$dist" && export LC_ALL=C && artefacts=(*) && sha256sum "${artefacts[@]}" >SHA256SUMS)
# SHA256SUMS.asc, with the key that ENROLMENT_READER_SIGNING_KEY names (none without it).
[ -n "$authenticode_key" ] \
  || echo "The Windows executables and MSIs are not signed: no Authenticode key configured (ENROLMENT_READER_AUTHENTICODE_KEY)" >&2
"$release/sign-checksums.sh" "$dist"
echo "release in $dist:" >&2
cat "$dist/SHA256SUMS" >&2
