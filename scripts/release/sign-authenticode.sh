#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Signs Windows executables and MSI packages in place with Authenticode (SHA-256), through
# Debian's osslsigncode 2.9, with the PKCS#12 key that ENROLMENT_READER_AUTHENTICODE_KEY names;
# without a key it signs nothing and says so. Its other variables (the password file, the
# time-stamping authority, SOURCE_DATE_EPOCH as the signing time) and what it checks before it
# replaces the files: docs/releasing.md, "Authenticode".
#
#   scripts/release/sign-authenticode.sh FILE...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
die() { echo "sign-authenticode: $*" >&2; exit 1; }
fail() { cat "$1" >&2; shift; die "$@"; }  # LOG WHY...: the failed step's log, then why it failed

key=${ENROLMENT_READER_AUTHENTICODE_KEY:-}
if [ -z "$key" ]; then
  echo "$* not signed: no Authenticode key configured (ENROLMENT_READER_AUTHENTICODE_KEY)" >&2
  exit 0
fi
password_file=${ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE:-}
[ -f "$key" ] || die "the Authenticode key $key (ENROLMENT_READER_AUTHENTICODE_KEY) does not exist"
[ -z "$password_file" ] || [ -r "$password_file" ] \
  || die "the password file $password_file (ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE) cannot be read"
timestamp_url=${ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL:-}
test_tsa=${ENROLMENT_READER_AUTHENTICODE_TEST_TSA:-}
[ -z "$timestamp_url" ] || [ -z "$test_tsa" ] \
  || die "ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL and ENROLMENT_READER_AUTHENTICODE_TEST_TSA exclude each other"
[ -z "$test_tsa" ] || [ -r "$test_tsa" ] \
  || die "the test time-stamping authority $test_tsa (ENROLMENT_READER_AUTHENTICODE_TEST_TSA) cannot be read"
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] \
  || die "SOURCE_DATE_EPOCH must give the signing time in seconds since 1970 (it is '${SOURCE_DATE_EPOCH:-}')"
for file in "$@"; do [ -f "$file" ] || die "$file does not exist"; done

# Another version of osslsigncode lays out the same signature in other bytes.
command -v osslsigncode >/dev/null \
  || die "osslsigncode is missing (Debian's osslsigncode 2.9, from bookworm-backports: scripts/install-deps.sh --release)"
found=$(osslsigncode --version 2>&1 | sed -n 1p || true)
[[ $found =~ ^osslsigncode\ 2\.9[,[:space:]] ]] \
  || die "osslsigncode 2.9 is needed, as the signed bytes depend on its version; found: ${found:-nothing}"

work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-authenticode.XXXXXX")
# Each signed file waits in a folder beside its original, to replace it in one rename.
beside=()
trap 'rm -rf "$work" "${beside[@]}"' EXIT

# The password reaches openssl and osslsigncode on file descriptor 3, a pipe from the first line
# of the password file (as `openssl -passin file:` reads a file).
password() { sed -n 1p "${password_file:-/dev/null}"; }
if [ -n "$password_file" ]; then
  openssl_password=(-passin file:/dev/fd/3) osslsigncode_password=(-readpass /dev/fd/3)
  unreadable="a wrong password in $password_file?"
else
  openssl_password=(-passin pass:) osslsigncode_password=()
  unreadable="a key with a password needs ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE"
fi

# The certificates of the key, the anchors of the verification below.
openssl pkcs12 -legacy -in "$key" -nokeys "${openssl_password[@]}" -out "$work/trusted.pem" \
    2>"$work/openssl.log" 3< <(password) \
  || fail "$work/openssl.log" "cannot read the certificates of $key ($unreadable)"
[ ! -f /etc/ssl/certs/ca-certificates.crt ] || cat /etc/ssl/certs/ca-certificates.crt >>"$work/trusted.pem"

# How a time stamp is asked for: from the authority at the URL, or from osslsigncode's own.
if [ -n "$timestamp_url" ]; then
  stamping=(-ts "$timestamp_url") authority=$timestamp_url
elif [ -n "$test_tsa" ]; then
  stamping=(-TSA-certs "$test_tsa" -TSA-key "$test_tsa") authority="the test authority $test_tsa"
  sed -n '/-BEGIN CERTIFICATE-/,/-END CERTIFICATE-/p' "$test_tsa" >>"$work/trusted.pem"
else
  stamping=() authority=
fi
stamp_note=${authority:+time-stamped by $authority}
stamp_note=${stamp_note:-without a time stamp (no ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL)}

sign() {  # in out
  osslsigncode sign -pkcs12 "$key" "${osslsigncode_password[@]}" -h sha256 -n enrolment-reader \
    -time "$SOURCE_DATE_EPOCH" -in "$1" -out "$2" >"$work/osslsigncode.log" 2>&1 3< <(password)
}

for file in "$@"; do
  beside+=("$(mktemp -d "$(dirname "$file")/.$(basename "$file").signing.XXXXXX")")
  out=${beside[-1]}/$(basename "$file")
  sign "$file" "$out" || fail "$work/osslsigncode.log" "osslsigncode could not sign $file with $key"
  rm -f "$work/again"
  sign "$file" "$work/again" || fail "$work/osslsigncode.log" "osslsigncode could not sign $file again"
  cmp -s "$out" "$work/again" \
    || die "signing $file twice with $key gave different bytes: the key signs with random numbers" \
      "(as ECDSA does); the release needs a deterministic signature, as an RSA key makes"
  # Revocation is the recipient's system's to check: without -ignore-crl osslsigncode would
  # fetch the revocation lists that a certificate names, over the network.
  osslsigncode verify -ignore-crl -CAfile "$work/trusted.pem" -in "$out" >"$work/verify.log" 2>&1 \
    || fail "$work/verify.log" "the signature of $file does not verify against the certificates of $key" \
      "(the PKCS#12 must hold the chain up to its root, unless the system's CA bundle has it," \
      "and its certificate must be for code signing)"
  # Both digests, the file's and the signed attributes', as verify names them.
  digests=$(sed -n 's/^Message digest algorithm *: *//p' "$work/verify.log" | sort -u)
  [ "$digests" = SHA256 ] \
    || fail "$work/verify.log" "the signature of $file has the digests ${digests//$'\n'/, }, not SHA-256 alone"
  if [ -n "$authority" ]; then
    osslsigncode add "${stamping[@]}" -h sha256 -in "$out" -out "$work/stamped" >"$work/osslsigncode.log" 2>&1 \
      || fail "$work/osslsigncode.log" "no time stamp for $file from $authority"
    # verify exits 0 even when the time stamp fails: its verdict is a line of its own.
    if ! osslsigncode verify -ignore-crl -CAfile "$work/trusted.pem" -TSA-CAfile "$work/trusted.pem" \
          -in "$work/stamped" >"$work/verify.log" 2>&1 \
        || ! grep -qx 'Timestamp Server Signature verification: ok' "$work/verify.log"; then
      fail "$work/verify.log" "the time stamp of $file from $authority does not verify" \
        "(the authority's root must be in the system's CA bundle)"
    fi
    mv -f "$work/stamped" "$out"
  fi
  chmod --reference="$file" "$out"
done

for folder in "${beside[@]}"; do
  mv -f "$folder/$(basename "$1")" "$1"
  echo "$1 signed with Authenticode ($key), $stamp_note" >&2
  shift
done
