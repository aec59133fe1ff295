#!/usr/bin/env bash
# Installs, from Debian's packages, what the Linux build and its tests need; with --windows also
# the mingw-w64 cross compilers, Wine and the Qt host tools for the Windows build. Does nothing
# when everything is there already. Needs root (or sudo) only when something is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(cmake ninja-build g++ pkg-config python3 binutils
          libjsoncpp-dev libboost-program-options-dev qt6-base-dev libgtest-dev libgmock-dev hyperfine python3-pefile)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update || { echo "error: cannot reach Debian's package lists" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
    { echo "error: cannot install ${missing[*]}" >&2; exit 1; }
fi

if [ "${1:-}" = "--windows" ]; then
  "$here/install-windows-toolchain.sh"
fi
