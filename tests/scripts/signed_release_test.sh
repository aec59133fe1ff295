#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks a release made with an Authenticode key and a time-stamping authority (throwaway ones;
# osslsigncode's built-in authority, so no network) against the release made from the same
# sources without a key: the signed release passes the package checks, so its SBOMs and
# SHA256SUMS describe the stamped files; its Windows executables, in the ZIPs and in the MSIs,
# and its MSIs verify with the key's authority and their time stamps with the time-stamping root
# (and not with another root), where those of the unsigned release carry no signature; each
# target's ZIP and MSI carry the same signed executable; the signature taken from a signed
# executable and attached to the unsigned one gives the signed one byte for byte; the packages
# name osslsigncode; and every other artefact is the same in both.
# Usage: signed_release_test.sh UNSIGNED_DIST
#   UNSIGNED_DIST is what scripts/release.sh wrote without a key, from the sources of this tree.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 UNSIGNED_DIST" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd -P)
unsigned=$(cd "$1" && pwd -P)
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-signed-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/lib/checks.sh"
. "$root/tests/scripts/lib/authenticode-test-key.sh"

mkdir "$work/key" "$work/tsa"
make_authenticode_test_key "$work/key"
make_authenticode_test_tsa "$work/tsa"
signed=$work/dist
start=$(date +%s)
check_run "a release with an Authenticode key" 0 env ENROLMENT_READER_DIST="$signed" \
  ENROLMENT_READER_RELEASE_RECORDS="$work/records" ENROLMENT_READER_AUTHENTICODE_KEY="$work/key/key.p12" \
  ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE="$work/key/password" \
  ENROLMENT_READER_AUTHENTICODE_TEST_TSA="$work/tsa/tsa.pem" "$root/scripts/release.sh"
echo "signed release in $(( $(date +%s) - start )) s" >&2
check_contains "the signed release says what it signed and stamped" "$CHECK_OUTPUT" \
  "enrolment-reader\\.exe signed with Authenticode .*, time-stamped by the test authority"
check_run "the signed release passes the package checks" 0 \
  /usr/bin/python3 "$root/tests/release/check_release.py" "$signed" "$work/records"

verifies() { authenticode_verifies "$1" "$work/key/ca.pem"; }
stamp_verifies() { authenticode_stamp_verifies "$1" "$work/key/ca.pem" "$work/tsa/tsa-ca.pem"; }
stamp_verifies_with_another_root() { authenticode_stamp_verifies "$1" "$work/key/ca.pem" "$work/key/ca.pem"; }
unpack() {  # dist package folder
  mkdir -p "$3"
  case "$2" in
    *.zip) unzip -q "$1/$2" -d "$3" ;;
    *.msi) msiextract -C "$3" "$1/$2" >/dev/null ;;
  esac
}
for path in "$unsigned"/enrolment-reader-[0-9]*-windows-*.zip "$unsigned"/enrolment-reader-[0-9]*-windows-*.msi; do
  package=$(basename "$path")
  unpack "$signed" "$package" "$work/signed/$package"
  unpack "$unsigned" "$package" "$work/unsigned/$package"
  exe=$(cd "$work/signed/$package" && find . -name enrolment-reader.exe)
  check_run "$package: the executable's signature and time stamp verify" 0 stamp_verifies "$work/signed/$package/$exe"
  check_run "$package: the executable's time stamp fails with another root" fail \
    stamp_verifies_with_another_root "$work/signed/$package/$exe"
  check_run "$package: the unsigned release's executable has no signature" fail \
    verifies "$work/unsigned/$package/$exe"
  check_contains "$package: the build environment names osslsigncode" \
    "$(cat "$(find "$work/signed/$package" -name BUILD-ENVIRONMENT.txt)")" "osslsigncode 2\\.9-"
  case "$package" in
    *.zip)
      # What a recipient does with the published executable and the one built without a key.
      check_run "$package: the signature moves onto the unsigned executable" 0 \
        authenticode_reattach "$work/signed/$package/$exe" "$work/unsigned/$package/$exe" \
          "$work/$package.reattached.exe" "$work/key/ca.pem"
      check_run "$package: the signature attached to the unsigned executable gives the signed one" 0 \
        cmp "$work/$package.reattached.exe" "$work/signed/$package/$exe" ;;
    *.msi)
      check_run "$package: the MSI's signature and time stamp verify" 0 stamp_verifies "$signed/$package"
      check_run "$package: the MSI's time stamp fails with another root" fail \
        stamp_verifies_with_another_root "$signed/$package"
      zip_exe=$(find "$work/signed/${package%.msi}.zip" -name enrolment-reader.exe)
      check_run "$package: installs the ZIP's signed executable" 0 cmp "$work/signed/$package/$exe" "$zip_exe"
      check_run "$package: the unsigned release's MSI has no signature" fail verifies "$unsigned/$package" ;;
  esac
done
# Everything but the Windows tool packages and the checksums of them all.
for path in "$unsigned"/*; do
  artefact=$(basename "$path")
  [[ $artefact =~ ^(SHA256SUMS|enrolment-reader-[0-9][^-]*-windows-[^.]+\.(zip|msi))$ ]] && continue
  check_run "$artefact is the same with and without a key" 0 cmp "$path" "$signed/$artefact"
done
checks_done
