#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Signs Windows executables and MSI packages in place with Authenticode (SHA-256), through
# Debian's osslsigncode 2.9, with the PKCS#12 key that ENROLMENT_READER_AUTHENTICODE_KEY names.
# Without a key it signs nothing and says so.
#
#   scripts/release/sign-authenticode.sh FILE...
#
#   ENROLMENT_READER_AUTHENTICODE_KEY            the PKCS#12 file: the code-signing certificate
#                                                and its key, with the certificates of its chain
#   ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE  a file whose first line is the PKCS#12's
#                                                password (none: the key has no password)
#   ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL  an RFC 3161 time-stamping authority that stamps
#                                                each signature (none: no time stamp)
#   ENROLMENT_READER_AUTHENTICODE_TEST_TSA       for tests only, in place of the URL: a PEM file
#                                                with the key and the certificates of a throwaway
#                                                authority, with which osslsigncode's built-in
#                                                authority stamps at the present time (no network)
#   SOURCE_DATE_EPOCH                            the signing time (required with a key)
#
# The password reaches openssl and osslsigncode through a pipe, never on a command line. The same
# file, key and time give the same bytes: each file is signed twice and both results must be
# identical, so a key that signs with random numbers (ECDSA) is refused. Each signature is
# verified, at the present time, against the key's own certificates (and the system's CA bundle),
# which refuses a certificate whose extended key usage leaves out code signing, and its digests
# must be SHA-256, before anything is replaced; the files are replaced only once every one of
# them is signed and verified, so a failure leaves them all as they were.
#
# A time stamp (the authority's signature over its present time and the file's signature) is
# added to the signature that was compared, once: two stampings differ, in the authority's time,
# serial number and signature. The stamped signature must verify, its time stamp against the
# system's CA bundle (and a test authority's own certificates), before the file is replaced.
# No "more information" URL (-i) is given: the project publishes none.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
say() { echo "sign-authenticode: $*" >&2; }
die() { say "$@"; exit 1; }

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
found=$(osslsigncode --version 2>&1 || true)
found=${found%%$'\n'*}
[[ $found =~ ^osslsigncode\ 2\.9[,[:space:]] ]] \
  || die "osslsigncode 2.9 is needed, as the signed bytes depend on its version; found: ${found:-nothing}"

work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-authenticode.XXXXXX")
# Each signed file waits in a folder beside its original, to replace it in one rename.
beside=()
trap 'rm -rf "$work" "${beside[@]}"' EXIT

# The password reaches openssl and osslsigncode on file descriptor 3, a pipe from the first line
# of the password file (as `openssl -passin file:` reads a file).
password() {
  if [ -n "$password_file" ]; then sed -n 1p "$password_file"; fi
}
if [ -n "$password_file" ]; then
  openssl_password=(-passin file:/dev/fd/3) osslsigncode_password=(-readpass /dev/fd/3)
else
  openssl_password=(-passin pass:) osslsigncode_password=()
fi

# The certificates of the key, the anchors of the verification below.
if ! openssl pkcs12 -legacy -in "$key" -nokeys "${openssl_password[@]}" -out "$work/key-chain.pem" \
    2>"$work/openssl.log" 3< <(password); then
  cat "$work/openssl.log" >&2
  if [ -n "$password_file" ]; then
    die "cannot read the certificates of $key (a wrong password in $password_file?)"
  fi
  die "cannot read the certificates of $key (a key with a password needs ENROLMENT_READER_AUTHENTICODE_PASSWORD_FILE)"
fi
cat "$work/key-chain.pem" >"$work/trusted.pem"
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

sign() {  # in out
  osslsigncode sign -pkcs12 "$key" "${osslsigncode_password[@]}" -h sha256 -n enrolment-reader \
    -time "$SOURCE_DATE_EPOCH" -in "$1" -out "$2" >"$work/osslsigncode.log" 2>&1 3< <(password)
}

for file in "$@"; do
  beside+=("$(mktemp -d "$(dirname "$file")/.$(basename "$file").signing.XXXXXX")")
  out=${beside[-1]}/$(basename "$file")
  if ! sign "$file" "$out"; then
    cat "$work/osslsigncode.log" >&2
    die "osslsigncode could not sign $file with $key"
  fi
  rm -f "$work/again"
  sign "$file" "$work/again" || { cat "$work/osslsigncode.log" >&2; die "osslsigncode could not sign $file again"; }
  cmp -s "$out" "$work/again" \
    || die "signing $file twice with $key gave different bytes: the key signs with random numbers" \
      "(as ECDSA does); the release needs a deterministic signature, as an RSA key makes"
  # Revocation is the recipient's system's to check: without -ignore-crl osslsigncode would
  # fetch the revocation lists that a certificate names, over the network.
  if ! osslsigncode verify -ignore-crl -CAfile "$work/trusted.pem" -in "$out" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log" >&2
    die "the signature of $file does not verify against the certificates of $key" \
      "(the PKCS#12 must hold the chain up to its root, unless the system's CA bundle has it," \
      "and its certificate must be for code signing)"
  fi
  # Both digests, the file's and the signed attributes', as verify names them.
  digests=$(sed -n 's/^Message digest algorithm *: *//p' "$work/verify.log" | sort -u)
  if [ "$digests" != SHA256 ]; then
    cat "$work/verify.log" >&2
    die "the signature of $file has the digests ${digests//$'\n'/, }, not SHA-256 alone"
  fi
  if [ -n "$authority" ]; then
    if ! osslsigncode add "${stamping[@]}" -h sha256 -in "$out" -out "$work/stamped" >"$work/osslsigncode.log" 2>&1; then
      cat "$work/osslsigncode.log" >&2
      die "no time stamp for $file from $authority"
    fi
    # verify exits 0 even when the time stamp fails: its verdict is a line of its own.
    if ! osslsigncode verify -ignore-crl -CAfile "$work/trusted.pem" -TSA-CAfile "$work/trusted.pem" \
          -in "$work/stamped" >"$work/verify.log" 2>&1 \
        || ! grep -qx 'Timestamp Server Signature verification: ok' "$work/verify.log"; then
      cat "$work/verify.log" >&2
      die "the time stamp of $file from $authority does not verify" \
        "(the authority's root must be in the system's CA bundle)"
    fi
    mv -f "$work/stamped" "$out"
  fi
  chmod --reference="$file" "$out"
done

index=0
for file in "$@"; do
  mv -f "${beside[index]}/$(basename "$file")" "$file"
  echo "$file signed with Authenticode ($key)${authority:+, time-stamped by $authority}${authority:-, without a time stamp (no ENROLMENT_READER_AUTHENTICODE_TIMESTAMP_URL)}" >&2
  index=$((index + 1))
done
