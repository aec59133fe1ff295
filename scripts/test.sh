#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Linux build (unit, driver
# and end-to-end tests), the same under AddressSanitizer and UndefinedBehaviorSanitizer, and both
# Windows builds, whose end-to-end suite and binary checks run under Wine, and the Linux release
# binary, whose end-to-end suite and binary checks run natively; first, that the install scripts
# need no root when everything is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --windows --release
"$root/scripts/check-unprivileged-setup.sh"

cmake --workflow --preset default
cmake --workflow --preset sanitize
"$root/scripts/build-windows.sh" i686 x86_64
ctest --preset windows
"$root/scripts/build-linux-release.sh"
ctest --preset linux-release
"$root/scripts/test-release.sh"
