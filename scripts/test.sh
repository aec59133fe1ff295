#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Installs what is missing, checks formatting, include paths, the shell scripts (shellcheck) and
# clang-tidy, builds everything and runs every test: the Linux build (unit, driver and end-to-end
# tests, the forbidden include probes, the allocation sweep), the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a fixed number of runs, both Windows builds,
# whose end-to-end suite and binary checks run under Wine, the Linux release binary, whose
# end-to-end suite and binary checks run natively, and the release packages, built twice and
# compared, and the tests of the pinned sources; first, that the install scripts need no root
# when everything is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --windows --release
"$root/tests/scripts/unprivileged_setup_test.sh"
"$root/scripts/check-format.sh"
"$root/scripts/check-include-paths.sh"
"$root/scripts/check-shell-scripts.sh"
# Every file carries its licence and copyright (REUSE): LICENSES/, headers, .reuse/dep5.
reuse --root "$root" lint

cmake --workflow --preset default
"$root/scripts/check-tidy.sh" build/default
cmake --workflow --preset sanitize
cmake --workflow --preset fuzz
"$root/scripts/build-windows.sh" i686 x86_64
# The Windows-only sources; both Windows builds compile the same ones.
"$root/scripts/check-tidy.sh" build/windows-i686 build/default
ctest --preset windows
"$root/scripts/build-linux-release.sh"
ctest --preset linux-release
"$root/scripts/test-release.sh"
"$root/tests/scripts/pinned_sources_test.sh" "$root"/dist/enrolment-reader-*-third-party-source.tar.gz
