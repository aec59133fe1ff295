# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Helpers of the scripts that run the Windows builds under Wine.

# The Wine loader that starts a program of ARCH (i686 or x86_64): Debian's 32-bit and 64-bit
# loaders called directly (a run takes 0.16 s through the 64-bit one, 0.25 s through the `wine`
# wrapper script), or others named in ENROLMENT_READER_WINE32_LOADER and
# ENROLMENT_READER_WINE64_LOADER; elsewhere the commands on the PATH.
wine_loader() {  # arch
  local loader
  case "$1" in
    i686)
      loader=${ENROLMENT_READER_WINE32_LOADER:-/usr/lib/wine/wine}
      [ -x "$loader" ] || loader=$(command -v wine || true) ;;
    x86_64)
      loader=${ENROLMENT_READER_WINE64_LOADER:-/usr/lib/wine/wine64}
      [ -x "$loader" ] || loader=$(command -v wine64 || command -v wine || true) ;;
    *) echo "error: unknown architecture $1" >&2; return 2 ;;
  esac
  [ -n "$loader" ] || { echo "error: Wine is not installed (scripts/install-deps.sh --windows)" >&2; return 1; }
  echo "$loader"
}

# Makes a fresh Wine prefix in the new folder DIR and keeps one wineserver running for it, so
# that each run starts warm, until wine_prefix_stop. Standard error stays quiet. With TEMPLATE,
# a folder of its own for the Wine version at hand, the prefix is a copy of the one made there
# before (making one takes about 40 s on 2 cores, copying it one), or is made and kept there.
wine_prefix_start() {  # dir [template]
  local template=${2:+$2-$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)}
  export WINEPREFIX=$1 WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -n "$template" ] && [ -f "$template/.complete" ]; then
    cp -a "$template/." "$WINEPREFIX/"
  else
    wineboot -i >/dev/null 2>&1
    wineserver -w
    if [ -n "$template" ]; then
      rm -rf "$template.partial"
      cp -a "$WINEPREFIX/." "$template.partial/" && touch "$template.partial/.complete" \
        && rm -rf "$template" && mv "$template.partial" "$template"
    fi
  fi
  wineserver -p
}

wine_prefix_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

# Puts the simulator DLLs of the Windows build in BUILD_DIR on Wine's search path: they are never
# packed beside the exe.
wine_simulator_path() {  # build-dir
  WINEPATH="$(winepath -w "$1/simulator/card" 2>/dev/null);$(winepath -w "$1/simulator/fingerprint" 2>/dev/null)"
  export WINEPATH
}
