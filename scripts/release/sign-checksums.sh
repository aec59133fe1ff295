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
sums=$1/SHA256SUMS
[ -f "$sums" ] || { echo "sign-checksums: $sums does not exist" >&2; exit 1; }
rm -f "$sums.asc"
key=${ENROLMENT_READER_SIGNING_KEY:-}
if [ -z "$key" ]; then
  echo "SHA256SUMS is not signed: no signing key configured (ENROLMENT_READER_SIGNING_KEY)" >&2
  exit 0
fi
command -v gpg >/dev/null || { echo "sign-checksums: gpg is missing (Debian's gnupg)" >&2; exit 1; }
gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$sums.asc" "$sums"
if ! gpg --batch --verify "$sums.asc" "$sums" 2>/dev/null; then
  rm -f "$sums.asc"
  echo "sign-checksums: the signature made with $key does not verify" >&2
  exit 1
fi
echo "SHA256SUMS signed with $key: SHA256SUMS.asc" >&2
