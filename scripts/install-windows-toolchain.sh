#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Installs what cross-building and testing the Windows executables needs on Debian 12:
# the mingw-w64 compilers (posix thread model), Wine for both architectures and a deb-src entry
# so that scripts/build-deps.sh can fetch Debian's sources.
# Does nothing when everything is already there; uses sudo, when not root, only for what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PACKAGES_LOG_NAME=install-windows-toolchain
. "$here/lib/packages.sh"

ensure_architecture i386
ensure_source_lists
ensure_packages \
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-i686-dev mingw-w64-x86-64-dev \
  wine wine64 wine32:i386 \
  dpkg-dev

for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix wine; do
  command -v "$tool" >/dev/null || packages_die "$tool not on PATH"
done
