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
deps_args=()

# With an Authenticode key, the Windows executables are signed before they are packed, and the
# MSIs once they are made.
authenticode_key=${ENROLMENT_READER_AUTHENTICODE_KEY:-}
sign_windows() {  # file...
  [ -z "$authenticode_key" ] || "$release/sign-authenticode.sh" "$@"
}

# package COMPONENT FORMAT TOOL_PACKAGES BINARY...: the target's COMPONENT (tool or simulator),
# as installed in $work/$target-COMPONENT, packed in FORMAT into dist/; each BINARY is named by
# its path in the build tree, where the linker wrote its map beside it.
package() {
  local component=$1 format=$2 tools=$3 described=enrolment-reader folder=bin binary tool args=()
  shift 3
  [ "$component" = tool ] || described=enrolment-reader-simulator folder=simulator
  local name=$described-$version-$system-$arch
  cp -a "$work/$target-$component" "$work/$name.$format"
  for binary in "$@"; do args+=(--binary "$folder/${binary##*/}=$build/$binary.map"); done
  for tool in $tools; do args+=(--tool-package "$tool"); done
  /usr/bin/python3 "$release/make_package.py" --file-name "$name" --format "$format" --kind "$component" \
    --described "$described" --staging "$work/$name.$format" --build-dir "$build" --source-dir "$root" \
    --deps "$prefix" --target "$target" "${args[@]}" --version "$version" --commit "$commit" \
    --source-date-epoch "$SOURCE_DATE_EPOCH" --output "$dist" --record "$records" >/dev/null
  echo "$name.$format" >&2
}

for target in $(target_names); do
  system=$(target_system "$target") arch=$(target_arch "$target")
  export_deps_prefix "$target" --keep-given
  prefix=$(deps_prefix "$target")
  deps_args+=(--deps "$prefix")
  build=$root/build/$target
  # Fresh when an earlier configure named another prefix; else what scripts/build-windows.sh or
  # scripts/build-linux-release.sh built is current, and the build only checks that it is.
  # shellcheck disable=SC2046 # the option is one word or none
  cmake --workflow --preset "$target" $(fresh_when_prefix_changed "$build" "$prefix") >/dev/null
  for component in tool simulator; do
    cmake --install "$build" --strip --component "$component" --prefix "$work/$target-$component" >/dev/null
  done
  if [ "$system" = windows ]; then
    # Signed once, the executable goes into both the ZIP and the MSI: a time stamp differs at
    # every signing.
    sign_windows "$work/$target-tool/bin/enrolment-reader.exe"
    debian_arch=${arch//_/-}
    tools="g++-mingw-w64-$debian_arch-posix gcc-mingw-w64-$debian_arch-posix binutils-mingw-w64-$debian_arch
           mingw-w64-$debian_arch-dev cmake ninja-build python3"
    signing_tools=${authenticode_key:+osslsigncode}
    package tool zip "$tools $signing_tools" app/enrolment-reader.exe
    package tool msi "$tools wixl msitools faketime $signing_tools" app/enrolment-reader.exe
    sign_windows "$dist/enrolment-reader-$version-$system-$arch.msi"
    package simulator zip "$tools" simulator/card/HCUsbSDK.dll simulator/fingerprint/FPModule_SDK.dll
  else
    tools="g++-12 gcc-12 binutils libc6-dev cmake ninja-build python3"
    package tool tar.gz "$tools" app/enrolment-reader
    package simulator tar.gz "$tools" simulator/card/libHCUsbSDK.so simulator/fingerprint/libFPModule_SDK.so
  fi
done

mkdir -p "$work/sources"
/usr/bin/python3 "$release/make_source_archives.py" --source-dir "$root" --work-dir "$work/sources" \
  --version "$version" --commit "$commit" --source-date-epoch "$SOURCE_DATE_EPOCH" "${deps_args[@]}" \
  --output "$dist" >/dev/null

# SHA256SUMS: every other artefact, in the C locale's order.
(cd "$dist" && export LC_ALL=C && artefacts=(*) && sha256sum "${artefacts[@]}" >SHA256SUMS)
# SHA256SUMS.asc, with the key that ENROLMENT_READER_SIGNING_KEY names (none without it).
[ -n "$authenticode_key" ] \
  || echo "The Windows executables and MSIs are not signed: no Authenticode key configured (ENROLMENT_READER_AUTHENTICODE_KEY)" >&2
"$release/sign-checksums.sh" "$dist"
echo "release in $dist:" >&2
cat "$dist/SHA256SUMS" >&2
