#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Installs, from Debian's packages, what the Linux build and its tests need; with --windows also
# the mingw-w64 cross compilers and Wine for the Windows builds; with --release
# what building the static dependencies of the Linux release binary from Debian's sources needs.
# Does nothing when everything is there already; uses sudo, when not root, only for what is missing.
# Usage: install-deps.sh [--windows] [--release]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PACKAGES_LOG_NAME=install-deps
. "$here/lib/packages.sh"

windows=0 release=0
for argument in "$@"; do
  case "$argument" in
    --windows) windows=1 ;;
    --release) release=1 ;;
    *) packages_die "usage: $0 [--windows] [--release]" ;;
  esac
done

ensure_packages cmake ninja-build g++ pkg-config python3 binutils \
  libjsoncpp-dev libboost-program-options-dev libgtest-dev libgmock-dev hyperfine python3-pefile \
  python3-jsonschema python3-debian python3-license-expression gnupg shellcheck \
  clang-format-14 clang-tidy-14 clang-14 libfuzzer-14-dev libclang-rt-14-dev
# The release's reproducibility check (ctest release.reprotest): reprotest with the tools of its
# variations, and diffoscope to show what differs.
ensure_packages reprotest diffoscope-minimal disorderfs faketime
# The licence and copyright of every file: the REUSE tool's lint.
ensure_packages reuse
# The runtimes of the example clients (examples/), which the tests run against the build.
ensure_packages jq nodejs mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
# The Java launcher of the launching tests (tests/launching), run from its source file (Debian's
# runtime holds the compiler module that takes).
ensure_packages openjdk-17-jre-headless
# A git checkout tells its commit through git (cmake/SourceIdentity.cmake).
if [ -e "$here/../.git" ]; then
  ensure_packages git
fi

if [ "$release" = 1 ] || [ "$windows" = 1 ]; then
  # Boost's build engine, b2, with which scripts/build-deps.sh builds Boost.Program_options.
  ensure_packages libboost1.74-tools-dev
fi
if [ "$release" = 1 ]; then
  # unzip: the release tests unpack the Windows ZIPs.
  ensure_packages dpkg-dev wixl msitools openssl unzip
  # The signed bytes depend on osslsigncode's version: the release signs with this one only.
  ensure_backports_package osslsigncode 2.9
  ensure_source_lists
fi
if [ "$windows" = 1 ]; then
  "$here/install-windows-toolchain.sh"
fi
