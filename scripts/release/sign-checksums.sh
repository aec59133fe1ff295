#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Signs a release's SHA256SUMS: writes the detached, ASCII-armoured OpenPGP signature
# SHA256SUMS.asc beside it with the key that ENROLMENT_READER_SIGNING_KEY names (a key id,
# fingerprint or user id of a secret key in gpg's keyring: $GNUPGHOME, else ~/.gnupg), and checks
# it at once. Without a key it writes none, removes an old one, and says so.
#
#   scripts/release/sign-checksums.sh DIST_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIST_DIR" >&2; exit 2; }
die() { echo "sign-checksums: $*" >&2; exit 1; }
sums=$1/SHA256SUMS
[ -f "$sums" ] || die "$sums does not exist"
rm -f "$sums.asc"
key=${ENROLMENT_READER_SIGNING_KEY:-}
if [ -z "$key" ]; then
  echo "SHA256SUMS is not signed: no signing key configured (ENROLMENT_READER_SIGNING_KEY)" >&2
  exit 0
fi
command -v gpg >/dev/null || die "gpg is missing (Debian's gnupg)"
gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$sums.asc" "$sums"
gpg --batch --verify "$sums.asc" "$sums" 2>/dev/null \
  || { rm -f "$sums.asc"; die "the signature made with $key does not verify"; }
echo "SHA256SUMS signed with $key: SHA256SUMS.asc" >&2
