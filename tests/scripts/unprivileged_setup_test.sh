#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Runs the install scripts as a user who is not root (nobody, through setpriv, when started as
# root) on a machine that has everything, with a sudo first on the PATH that fails if called:
# they must succeed without it. Then asks the package helper for a package that is not
# installed: with that sudo it must fail, and with no sudo at all it must say what is missing.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/scripts/lib/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy of the scripts that any user can read, wherever the checkout lies (a home folder may be
# closed to other users).
cp -R "$root/scripts" "$work/scripts"
chmod -R a+rX "$work/scripts"
mkdir "$work/bin"
printf '#!/bin/sh\necho "sudo $*" >>"%s/sudo-calls"\nexit 1\n' "$work" >"$work/bin/sudo"
chmod 755 "$work/bin/sudo"
: >"$work/sudo-calls"
chmod 666 "$work/sudo-calls"

as_user() {  # PATH command...
  local path=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env env PATH="$path" "$@"
  else
    env PATH="$path" "$@"
  fi
}

check_run "install-deps.sh --windows --release as $(as_user "$PATH" id -un)" 0 \
  as_user "$work/bin:$PATH" "$work/scripts/install-deps.sh" --windows --release
check_run "install-windows-toolchain.sh" 0 as_user "$work/bin:$PATH" "$work/scripts/install-windows-toolchain.sh"
check "sudo never called" "$(cat "$work/sudo-calls")" ""

# shellcheck disable=SC2016 # expanded by the shell that runs it
missing='. "$1/scripts/lib/packages.sh"; ensure_packages enrolment-reader-no-such-package'
check_run "a missing package with a failing sudo" fail as_user "$work/bin:$PATH" bash -c "$missing" sh "$work"
check_contains "the failing sudo was asked" "$(cat "$work/sudo-calls")" 'apt-get.*install.*enrolment-reader-no-such-package'
if ! PATH=$PATH command -v sudo >/dev/null; then
  check_run "a missing package without sudo" fail as_user "$PATH" bash -c "$missing" sh "$work"
  check_contains "says what is missing and that sudo is not there" "$CHECK_OUTPUT" \
    'missing: enrolment-reader-no-such-package, which needs root, and sudo is not installed'
fi

# The backports version apt offers, from apt-cache madison's table: the upstream version must be
# the version's start.
cat >"$work/bin/apt-cache" <<'STUB'
#!/bin/sh
for version in $MADISON; do echo " osslsigncode | $version | deb bookworm-backports/main amd64 Packages"; done
STUB
chmod 755 "$work/bin/apt-cache"
# shellcheck disable=SC2016 # expanded by the shell that runs it
knows='. "$1/scripts/lib/packages.sh"; apt_knows_upstream osslsigncode 2.9'
for versions in "2.9-1~bpo12+1" "2.5-4 2.9-1~bpo12+1"; do
  check_run "apt offers 2.9 among: $versions" 0 env MADISON="$versions" PATH="$work/bin:$PATH" bash -c "$knows" sh "$work"
done
for versions in "12.9-1" "2.5-4 2.90-1" ""; do
  check_run "apt offers no 2.9 among: ${versions:-nothing}" 1 env MADISON="$versions" PATH="$work/bin:$PATH" \
    bash -c "$knows" sh "$work"
done
checks_done
