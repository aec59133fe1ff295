#!/usr/bin/env bash
# The Windows dependency prefixes, kept under this name for existing callers:
#   prefix=$(scripts/build-windows-deps.sh i686-w64-mingw32 | tail -n1)
# scripts/build-deps.sh builds them (and the Linux one) and describes their layout.
set -euo pipefail
case "${1:-}" in
  i686-w64-mingw32|x86_64-w64-mingw32) ;;
  *) echo "build-windows-deps: ERROR: usage: $0 i686-w64-mingw32|x86_64-w64-mingw32" >&2; exit 1 ;;
esac
exec "$(dirname "$0")/build-deps.sh" "$1"
