#!/usr/bin/env bash
# Runs the install scripts as a user who is not root (nobody, through setpriv, when started as
# root) on a machine that has everything, with a sudo first on the PATH that fails if called:
# they must succeed without it. Then asks the package helper for a package that is not
# installed: with that sudo it must fail, and with no sudo at all it must say what is missing.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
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

pass=0 fail=0
expect() {  # name want-status command...
  local name=$1 want=$2 status=0
  shift 2
  "$@" >"$work/out.new" 2>&1 || status=$?
  mv "$work/out.new" "$work/out"
  if [ "$status" = "$want" ] || { [ "$want" = fail ] && [ "$status" != 0 ]; }; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $name: exit status $status, want $want"
    sed 's/^/  /' "$work/out"
  fi
}

expect "install-deps.sh --windows --release as $(as_user "$PATH" id -un)" 0 \
  as_user "$work/bin:$PATH" "$work/scripts/install-deps.sh" --windows --release
expect "install-windows-toolchain.sh" 0 as_user "$work/bin:$PATH" "$work/scripts/install-windows-toolchain.sh"
expect "sudo never called" 0 test ! -s "$work/sudo-calls"

missing='. "$1/scripts/lib/packages.sh"; ensure_packages enrolment-reader-no-such-package'
expect "a missing package with a failing sudo" fail as_user "$work/bin:$PATH" bash -c "$missing" sh "$work"
expect "the failing sudo was asked" 0 grep -q 'apt-get.*install.*enrolment-reader-no-such-package' "$work/sudo-calls"
if ! PATH=$PATH command -v sudo >/dev/null; then
  expect "a missing package without sudo" fail as_user "$PATH" bash -c "$missing" sh "$work"
  expect "says what is missing and that sudo is not there" 0 \
    grep -q 'missing: enrolment-reader-no-such-package, which needs root, and sudo is not installed' "$work/out"
fi
echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
