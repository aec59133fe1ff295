#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds every release artefact into dist/ (or $ENROLMENT_READER_DIST): for Windows i686 and
# x86_64 the tool's ZIP and the simulator's ZIP, for Linux x86_64 the same as tar.gz, the two
# source archives, and SHA256SUMS (signed, as SHA256SUMS.asc, when ENROLMENT_READER_SIGNING_KEY
# names a key of gpg's keyring).
# Each binary package carries LICENSE, THIRD-PARTY-NOTICES.txt and BUILD-ENVIRONMENT.txt made from
# the link of its binaries, and its SPDX document; a component linked statically under a licence
# that is neither permissive nor one with a linking exception stops the release (named with its
# licence by scripts/release/make_package.py). SOURCE_DATE_EPOCH is the commit's date, so the
# same commit gives the same bytes wherever it is built. Works in a git checkout and in an
# unpacked source archive (which carries its commit and date in source-identity.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"
release=$root/scripts/release
. "$root/scripts/lib/targets.sh"
. "$root/scripts/lib/build-tree.sh"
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
prefixes=()

# package BUILD_DIR COMPONENT FILE_NAME FORMAT DESCRIBED PREFIX TOOL_PACKAGES BINARY...
# With an Authenticode key, the Windows executables are signed before they are packed, and the
# MSIs once they are made.
authenticode_key=${ENROLMENT_READER_AUTHENTICODE_KEY:-}
sign_windows() {  # file...
  [ -z "$authenticode_key" ] || "$release/sign-authenticode.sh" "$@"
}
# Each target's executable is signed once, and that signed file goes into both its ZIP and its
# MSI: a time stamp differs at every signing.
sign_executable() {  # staged_executable
  [ -n "$authenticode_key" ] || return 0
  local kept=$work/$target-enrolment-reader.exe
  if [ -f "$kept.signed" ]; then
    cmp -s "$1" "$kept.unsigned" \
      || { echo "release: ERROR: $1 differs from the $target executable signed before" >&2; exit 1; }
    cp "$kept.signed" "$1"
  else
    cp "$1" "$kept.unsigned"
    sign_windows "$1"
    cp "$1" "$kept.signed"
  fi
}

package() {
  local build=$1 component=$2 name=$3 format=$4 described=$5 prefix=$6 tools=$7
  shift 7
  local stage=$work/$name.$format binaries=() tool
  rm -rf "$stage"
  cmake --install "$build" --strip --component "$component" --prefix "$stage" >/dev/null
  if [ "$component" = tool ] && [ "$format" != tar.gz ]; then
    sign_executable "$stage/bin/enrolment-reader.exe"
  fi
  for binary in "$@"; do binaries+=(--binary "$binary=$build/$(binary_in_build "$binary").map"); done
  local toolArgs=()
  for tool in $tools; do toolArgs+=(--tool-package "$tool"); done
  /usr/bin/python3 "$release/make_package.py" --file-name "$name" --format "$format" \
    --kind "$([ "$component" = tool ] && echo tool || echo simulator)" --described "$described" \
    --staging "$stage" "${binaries[@]}" --build-dir "$build" --source-dir "$root" --deps "$prefix" --target "$target" \
    "${toolArgs[@]}" --version "$version" --commit "$commit" --source-date-epoch "$SOURCE_DATE_EPOCH" \
    --output "$dist" --record "$records" >/dev/null
  echo "$name.$format" >&2
}

# Where a packaged binary lies in its build tree.
binary_in_build() {
  case "$1" in
    bin/enrolment-reader*) echo "app/${1#bin/}" ;;
    simulator/*HCUsbSDK*) echo "simulator/card/${1#simulator/}" ;;
    simulator/*FPModule_SDK*) echo "simulator/fingerprint/${1#simulator/}" ;;
  esac
}

for target in $(target_names); do
  system=$(target_system "$target") arch=$(target_arch "$target")
  export_deps_prefix "$target" --keep-given
  prefix=$(deps_prefix "$target")
  prefixes+=("$prefix")
  build=$root/build/$target
  # Fresh when an earlier configure named another prefix; else what scripts/build-windows.sh or
  # scripts/build-linux-release.sh built is current, and the build only checks that it is.
  # shellcheck disable=SC2046 # the option is one word or none
  cmake --preset "$target" $(fresh_when_prefix_changed "$build" "$prefix") >/dev/null
  cmake --build --preset "$target" >/dev/null
  tool_name=enrolment-reader-$version-$system-$arch simulator_name=enrolment-reader-simulator-$version-$system-$arch
  if [ "$system" = windows ]; then
    debian_arch=${arch//_/-}
    tools="g++-mingw-w64-$debian_arch-posix gcc-mingw-w64-$debian_arch-posix binutils-mingw-w64-$debian_arch
           mingw-w64-$debian_arch-dev cmake ninja-build python3"
    signing_tools=${authenticode_key:+osslsigncode}
    package "$build" tool "$tool_name" zip enrolment-reader "$prefix" "$tools $signing_tools" bin/enrolment-reader.exe
    package "$build" tool "$tool_name" msi enrolment-reader "$prefix" \
      "$tools wixl msitools faketime $signing_tools" bin/enrolment-reader.exe
    sign_windows "$dist/$tool_name.msi"
    package "$build" simulator "$simulator_name" zip enrolment-reader-simulator "$prefix" "$tools" \
      simulator/HCUsbSDK.dll simulator/FPModule_SDK.dll
  else
    tools="g++-12 gcc-12 binutils libc6-dev cmake ninja-build python3"
    package "$build" tool "$tool_name" tar.gz enrolment-reader "$prefix" "$tools" bin/enrolment-reader
    package "$build" simulator "$simulator_name" tar.gz enrolment-reader-simulator "$prefix" "$tools" \
      simulator/libHCUsbSDK.so simulator/libFPModule_SDK.so
  fi
done

deps_args=()
for prefix in "${prefixes[@]}"; do deps_args+=(--deps "$prefix"); done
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
