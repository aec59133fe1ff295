#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks the signing of a release's SHA256SUMS with a throwaway key in a temporary GNUPGHOME: a
# release signed with it verifies, a changed SHA256SUMS does not, and without a key no signature
# is written.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
sign=$root/scripts/release/sign-checksums.sh
if ! command -v gpg >/dev/null; then
  echo "gpg is missing (scripts/install-deps.sh installs Debian's gnupg): skipped"
  echo "0 passed, 0 failed, 1 skipped"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-signature.XXXXXX")
export GNUPGHOME=$work/gnupg
cleanup() {
  gpgconf --kill all >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$GNUPGHOME"
. "$root/tests/scripts/lib/checks.sh"

gpg --batch --pinentry-mode loopback --passphrase '' --quick-generate-key \
  "enrolment-reader test release <release@example.invalid>" ed25519 sign never 2>/dev/null
fingerprint=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}')
mkdir "$work/dist"
printf 'package\n' >"$work/dist/enrolment-reader-1.0.0-linux-x86_64.tar.gz"
(cd "$work/dist" && sha256sum enrolment-reader-1.0.0-linux-x86_64.tar.gz >SHA256SUMS)

ENROLMENT_READER_SIGNING_KEY='' "$sign" "$work/dist" 2>"$work/unsigned.log"
check_run "without a key no signature is written" 0 test ! -e "$work/dist/SHA256SUMS.asc"
check_run "without a key the release says it is not signed" 0 grep -q "not signed" "$work/unsigned.log"

ENROLMENT_READER_SIGNING_KEY=$fingerprint "$sign" "$work/dist" 2>/dev/null
check_run "a signing key gives SHA256SUMS.asc" 0 grep -q "BEGIN PGP SIGNATURE" "$work/dist/SHA256SUMS.asc"
# As a recipient verifies: with the public key alone, in a keyring of its own.
gpg --batch --export "$fingerprint" >"$work/release-key.gpg"
verifies() { gpgv --keyring "$work/release-key.gpg" "$work/dist/SHA256SUMS.asc" "$work/dist/SHA256SUMS" 2>/dev/null; }
check_run "the signature verifies with the public key" 0 verifies
# One digit of the digest changed, as a tampered or damaged SHA256SUMS would differ.
sed -i '1s/^a/X/; 1s/^[^X]/a/; 1s/^X/b/' "$work/dist/SHA256SUMS"
check_run "a changed SHA256SUMS fails the verification" fail verifies
checks_done
