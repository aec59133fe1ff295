#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks the Authenticode signing of the Windows files (scripts/release/sign-authenticode.sh) on
# copies of both builds' executables and on a small MSI package, with a throwaway key: without a
# key nothing is signed; a signature verifies with the authority's certificate, and a changed byte
# of the code or of the signature fails it; the same file, key and time give the same bytes, so
# that a recipient who attaches the published signature to the executable built from the same
# commit gets the signed one; with a time-stamping authority (a throwaway one, built into
# osslsigncode) the time stamp verifies with its root alone and the recipient's check gives the
# stamped file; both digests are SHA-256; the password is on no command line; a refused signing
# (among them a certificate not for code signing, and SHA-1 digests) changes nothing; and a
# signed executable keeps its version resource and passes the end-to-end suite
# under Wine.
# Usage: authenticode_test.sh I686_BUILD_DIR X86_64_BUILD_DIR [E2E_TESTS [VERSION COMMIT]]
#   E2E_TESTS is the native build's end-to-end suite (default build/default/tests/e2e_tests);
#   VERSION and COMMIT are those the builds were given (default: the sources' own).
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 3 ] || [ $# -eq 5 ] \
  || { echo "usage: $0 I686_BUILD_DIR X86_64_BUILD_DIR [E2E_TESTS [VERSION COMMIT]]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd -P)
script=$root/scripts/release/sign-authenticode.sh
declare -A build=([i686]=$(cd "$1" && pwd -P) [x86_64]=$(cd "$2" && pwd -P))
e2e_tests=${3:-$root/build/default/tests/e2e_tests}
if [ $# -eq 5 ]; then
  version=$4 commit=$5
else
  . "$root/scripts/lib/source-identity.sh"
  read_source_identity "$root" || { echo "cannot read the version and commit of $root" >&2; exit 1; }
  version=$source_version commit=$source_commit
fi
for tool in osslsigncode wixl; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (scripts/install-deps.sh --release installs it): skipped"
    echo "0 passed, 0 failed, 1 skipped"
    exit 0
  fi
done
started=$(date +%s%N)
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-authenticode-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$root/tests/scripts/lib/checks.sh"
. "$root/tests/scripts/lib/authenticode-test-key.sh"

key=$work/key
mkdir "$key" "$work/ec-key" "$work/server-key"
make_authenticode_test_key "$key"
make_authenticode_test_key "$work/ec-key" ec
make_authenticode_test_key "$work/server-key" rsa serverAuth
# 1700000000 is Nov 14 22:13:20 2023 UTC.
signing_key=$key/key.p12 signing_password=$key/password signing_time=1700000000
sign() {  # file...
  ENROLMENT_READER_AUTHENTICODE_KEY=$signing_key ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE=$signing_password \
    SOURCE_DATE_EPOCH=$signing_time "$script" "$@"
}
verify() { authenticode_verifies "$1" "$key/ca.pem"; }
same() { cmp -s "$1" "$2" && echo same || echo different; }
copy_of() {  # file folder -> the file copied into the new folder $work/FOLDER
  mkdir -p "$work/$2"
  cp "$1" "$work/$2/"
  echo "$work/$2/$(basename "$1")"
}

# The unsigned files: each build's executable, and an MSI package as wixl makes them.
declare -A unsigned
for arch in i686 x86_64; do
  unsigned[$arch]=$(copy_of "${build[$arch]}/app/enrolment-reader.exe" "unsigned/$arch")
done
mkdir "$work/msi"
printf 'installed\n' >"$work/msi/payload.txt"
cat >"$work/msi/package.wxs" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="5D1C5C1E-8E0A-4E39-9D7A-2B8D6C7E0F01" Name="signing fixture" Language="1033" Version="1.0.0"
           Manufacturer="The enrolment-reader authors" UpgradeCode="5D1C5C1E-8E0A-4E39-9D7A-2B8D6C7E0F02">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="payload.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="signing-fixture">
          <Component Id="Payload" Guid="5D1C5C1E-8E0A-4E39-9D7A-2B8D6C7E0F03">
            <File Id="payload" Source="payload.txt" />
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Everything" Level="1"><ComponentRef Id="Payload" /></Feature>
  </Product>
</Wix>
EOF
(cd "$work/msi" && SOURCE_DATE_EPOCH=$signing_time wixl -o package.msi package.wxs)
unsigned[msi]=$(copy_of "$work/msi/package.msi" unsigned/msi)
targets=(i686 x86_64 msi)

# Without a key: nothing is signed, and the script says so.
for target in "${targets[@]}"; do copy_of "${unsigned[$target]}" "no-key/$target" >/dev/null; done
check_run "without a key the script succeeds" 0 env ENROLMENT_READER_AUTHENTICODE_KEY= "$script" \
  "$work/no-key/i686/enrolment-reader.exe" "$work/no-key/x86_64/enrolment-reader.exe" "$work/no-key/msi/package.msi"
check_contains "without a key it says that nothing is signed" "$CHECK_OUTPUT" \
  "not signed: no Authenticode key configured \(ENROLMENT_READER_AUTHENTICODE_KEY\)$"
for target in "${targets[@]}"; do
  check "without a key the $target file is unchanged" \
    "$(same "$work/no-key/$target/$(basename "${unsigned[$target]}")" "${unsigned[$target]}")" same
done

# With the key: each file signed, and its signature checked as a recipient checks it.
declare -A signed
for target in "${targets[@]}"; do
  signed[$target]=$(copy_of "${unsigned[$target]}" "signed/$target")
  check_run "$target: signs" 0 sign "${signed[$target]}"
  check_run "$target: the signature verifies with the authority's certificate" 0 verify "${signed[$target]}"
  check_contains "$target: signed at SOURCE_DATE_EPOCH" "$CHECK_OUTPUT" "Signing time: Nov 14 22:13:20 2023 GMT"
  check "$target: both digests of the signature are SHA-256" \
    "$(sed -n 's/^Message digest algorithm *: *//p' <<<"$CHECK_OUTPUT" | tr '\n' ' ')" "SHA256 SHA256 "
  check_contains "$target: names enrolment-reader, as Windows shows it when asked to run it" "$CHECK_OUTPUT" \
    "Text description: enrolment-reader$"

  again=$(copy_of "${unsigned[$target]}" "again/$target")
  sign "$again" 2>/dev/null || true
  check "$target: signing again with the same key and time gives the same bytes" "$(same "$again" "${signed[$target]}")" same
  later=$(copy_of "${unsigned[$target]}" "later/$target")
  signing_time=1700000001 sign "$later" 2>/dev/null || true
  check "$target: another SOURCE_DATE_EPOCH gives other bytes" "$(same "$later" "${signed[$target]}")" different

  # The recipient's check: the published signature on the file built from the same commit.
  attached=$work/signed/$target/attached
  check_run "$target: the signature attaches to the unsigned file" 0 \
    authenticode_reattach "${signed[$target]}" "${unsigned[$target]}" "$attached" "$key/ca.pem"
  check "$target: the signature attached to the unsigned file gives the signed file" "$(same "$attached" "${signed[$target]}")" same
done

# With a time-stamping authority (osslsigncode's own, with a throwaway authority's key: no
# network): the signature compared above, stamped at the present time. The time stamp verifies
# with the authority's root alone; the signer's certificate, not yet valid at SOURCE_DATE_EPOCH,
# is checked at the stamped time; and the recipient's check gives the stamped file.
mkdir "$work/tsa" "$work/tsa-without-root"
make_authenticode_test_tsa "$work/tsa"
make_authenticode_test_tsa "$work/tsa-without-root" without_root
stamp_verifies() { authenticode_stamp_verifies "$1" "$key/ca.pem" "$2"; }
stamped_time() { date -u -d "$(sed -n 's/^[[:space:]]*Timestamp time: //p' <<<"$1")" +%s; }
for target in "${targets[@]}"; do
  stamped=$(copy_of "${unsigned[$target]}" "stamped/$target")
  before=$(date +%s)
  ENROLMENT_READER_AUTHENTICODE_TEST_TSA=$work/tsa/tsa.pem check_run "$target: signs with a time stamp" 0 sign "$stamped"
  check_contains "$target: says who stamped it" "$CHECK_OUTPUT" "time-stamped by the test authority [^ ]*/tsa\.pem$"
  check_run "$target: the time stamp verifies with the authority's root" 0 stamp_verifies "$stamped" "$work/tsa/tsa-ca.pem"
  stamp_time=$(stamped_time "$CHECK_OUTPUT")
  check "$target: stamped at the present time" \
    "$([ "${stamp_time:-0}" -ge "$before" ] && [ "$stamp_time" -le "$(date +%s)" ] && echo present)" present
  check_run "$target: the time stamp fails with another root" fail stamp_verifies "$stamped" "$key/ca.pem"
  check_contains "$target: says that the time stamp failed" "$CHECK_OUTPUT" \
    "^Timestamp Server Signature verification: failed$"
  check_run "$target: unstamped, the signature fails at SOURCE_DATE_EPOCH, before the certificate's start" fail \
    osslsigncode verify -ignore-crl -CAfile "$key/ca.pem" -time "$signing_time" -in "${signed[$target]}"
  check_contains "$target: unstamped, the certificate is not yet valid at SOURCE_DATE_EPOCH" "$CHECK_OUTPUT" \
    "certificate is not yet valid"
  check_run "$target: stamped, the signature is checked at the stamped time" 0 \
    osslsigncode verify -ignore-crl -CAfile "$key/ca.pem" -TSA-CAfile "$work/tsa/tsa-ca.pem" -time "$signing_time" \
      -in "$stamped"
  check_contains "$target: stamped, verified at the stamped time" "$CHECK_OUTPUT" \
    "^Signature verification time: $(date -u -d "@${stamp_time:-0}" '+%b %e %H:%M:%S %Y') GMT$"
  check_run "$target: the stamped signature attaches to the unsigned file" 0 \
    authenticode_reattach "$stamped" "${unsigned[$target]}" "$stamped.attached" "$key/ca.pem"
  check "$target: the stamped signature attached to the unsigned file gives the stamped file" \
    "$(same "$stamped.attached" "$stamped")" same
done

# A key without a password needs no password file.
openssl pkcs12 -in "$key/key.p12" -passin file:"$key/password" -nodes -out "$work/no-password.pem" 2>/dev/null
openssl pkcs12 -export -in "$work/no-password.pem" -passout pass: -out "$work/no-password.p12"
no_password=$(copy_of "${unsigned[i686]}" no-password)
signing_key=$work/no-password.p12 signing_password='' \
  check_run "a key without a password signs without a password file" 0 sign "$no_password"
check_run "a key without a password: the signature verifies" 0 verify "$no_password"

# A changed byte fails the verification: one of the code (in .text in both builds), one of the
# signature (its RSA value ends the file but for at most 7 bytes of padding).
change_byte() {  # file offset
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  # shellcheck disable=SC2059 # the format is the octal escape of the new byte
  printf "\\$(printf %03o $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
for arch in i686 x86_64; do
  size=$(stat -c %s "${signed[$arch]}")
  for region in code:4096 signature:$((size - 64)); do
    tampered=$(copy_of "${signed[$arch]}" "tampered/$arch/${region%%:*}")
    change_byte "$tampered" "${region#*:}"
    check_run "$arch: a changed byte of the ${region%%:*} fails the verification" fail verify "$tampered"
  done
done

# The password reaches osslsigncode and openssl through a pipe alone: every command line of both
# is recorded by a stand-in first on the PATH.
mkdir "$work/recording"
for tool in osslsigncode openssl; do
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\nexec "%s" "$@"\n' \
    "$tool" "$work/command-lines" "$(command -v "$tool")" >"$work/recording/$tool"
  chmod +x "$work/recording/$tool"
done
PATH=$work/recording:$PATH sign "$(copy_of "${unsigned[i686]}" recorded)" 2>/dev/null || true
check_contains "the command lines of osslsigncode are recorded" "$(cat "$work/command-lines")" "^osslsigncode sign "
check "the password is on no command line" "$(grep -cF -- "$AUTHENTICODE_TEST_PASSWORD" "$work/command-lines")" 0

# A refused signing leaves the executable as it was, and nothing beside it.
printf 'not the password\n' >"$work/wrong-password"
mkdir "$work/osslsigncode-2.8" "$work/osslsigncode-sha1" "$work/notes"
printf '#!/bin/sh\necho "osslsigncode 2.8, using:"\n' >"$work/osslsigncode-2.8/osslsigncode"
# shellcheck disable=SC2016 # the stand-in expands its own arguments
printf '#!/usr/bin/env bash\nexec "%s" "${@/#sha256/sha1}"\n' "$(command -v osslsigncode)" \
  >"$work/osslsigncode-sha1/osslsigncode"
chmod +x "$work/osslsigncode-2.8/osslsigncode" "$work/osslsigncode-sha1/osslsigncode"
printf 'not a Windows file\n' >"$work/notes/notes.txt"
wrong_password() { signing_password=$work/wrong-password sign "$1"; }
other_osslsigncode() { PATH=$work/osslsigncode-2.8:$PATH sign "$1"; }
ecdsa_key() { signing_key=$work/ec-key/key.p12 signing_password=$work/ec-key/password sign "$1"; }
server_key() { signing_key=$work/server-key/key.p12 signing_password=$work/server-key/password sign "$1"; }
sha1_digests() { PATH=$work/osslsigncode-sha1:$PATH sign "$1"; }
no_signing_time() { signing_time='' sign "$1"; }
with_a_text_file() { sign "$1" "$work/notes/notes.txt"; }
unknown_tsa_root() { ENROLMENT_READER_AUTHENTICODE_TEST_TSA=$work/tsa-without-root/tsa.pem sign "$1"; }
url_and_test_tsa() {
  ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL=http://tsa.invalid/ ENROLMENT_READER_AUTHENTICODE_TEST_TSA=$work/tsa/tsa.pem \
    sign "$1"
}
while read -r -u 3 refusal message; do
  file=$(copy_of "${unsigned[x86_64]}" "refused/$refusal")
  check_run "$refusal: refused" fail "$refusal" "$file"
  check_contains "$refusal: says why" "$CHECK_OUTPUT" "$message"
  check "$refusal: the executable is unchanged" "$(same "$file" "${unsigned[x86_64]}")" same
  check "$refusal: nothing is left beside it" "$(ls -A "$work/refused/$refusal")" enrolment-reader.exe
done 3<<'EOF'
wrong_password cannot read the certificates of .*key\.p12 \(a wrong password in .*wrong-password\?\)
other_osslsigncode osslsigncode 2\.9 is needed, as the signed bytes depend on its version; found: osslsigncode 2\.8
ecdsa_key signing .* twice with .* gave different bytes
server_key the signature of .* does not verify against the certificates of .*server-key/key\.p12
sha1_digests the signature of .* has the digests SHA1, not SHA-256 alone
no_signing_time SOURCE_DATE_EPOCH must give the signing time
with_a_text_file could not sign .*notes\.txt
unknown_tsa_root the time stamp of .*enrolment-reader\.exe from the test authority .* does not verify
url_and_test_tsa ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL and ENROLMENT_READER_AUTHENTICODE_TEST_TSA exclude each other
EOF

# The signed executables as the build's: their version resource, and the end-to-end suite under
# Wine in a folder laid out as a build (the signed executable, the build's simulator).
for arch in i686 x86_64; do
  check_run "$arch: the signed executable keeps its version resource" 0 \
    /usr/bin/python3 "$root/tests/binary/check_version_info.py" "${signed[$arch]}" "$version" "$commit"
  mkdir -p "$work/wine/$arch/app"
  cp "${signed[$arch]}" "$work/wine/$arch/app/"
  ln -s "${build[$arch]}/simulator" "$work/wine/$arch/simulator"
  check_run "$arch: the signed executable passes the end-to-end suite under Wine" 0 \
    "$root/tests/e2e/run-windows-suite.sh" "$arch" "$e2e_tests" "$work/wine/$arch"
  grep -E "^(wine prefix ready|suite under Wine .* ran) in" <<<"$CHECK_OUTPUT" || true
done

echo "authenticode checks ran in $(( ($(date +%s%N) - started) / 1000000 )) ms"
checks_done
