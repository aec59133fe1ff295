#!/usr/bin/env bash
# Shows that the dependency prefixes and the binaries built on them do not depend on where they
# were built: rebuilds the dependencies of every target into a second, empty cache (from another
# temporary folder), compares each prefix byte for byte with the one of the usual cache, then
# builds the release binaries from a copy of this checkout in another folder against the second
# cache and compares them with those of this checkout's build folders (all but the test-only probe DLL).
# Run by hand (it builds everything twice: about 15 minutes on 2 cores); the usual builds must
# have run first (scripts/build-windows.sh, scripts/build-linux-release.sh).
# Usage: check-deps-reproducible.sh [TARGET...]   (default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686-w64-mingw32 x86_64-w64-mingw32 x86_64-linux-gnu)
other=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-second-build.XXXXXX")
status=0
# Kept when something differs, for a look at the two sides.
trap 'if [ "$status" = 0 ]; then rm -rf "$other"; else echo "both sides kept in $other" >&2; fi' EXIT
mkdir -p "$other/cache" "$other/tmp" "$other/checkout"

compare() {  # what first second
  if diff -r --no-dereference -q "$2" "$3" >"$other/diff" 2>&1; then
    echo "same: $1"
  else
    echo "DIFFERENT: $1"
    sed 's/^/  /' "$other/diff"
    status=1
  fi
}

declare -A first second
for target in "${targets[@]}"; do
  first[$target]=$("$root/scripts/build-deps.sh" "$target" | tail -n 1)
  second[$target]=$(ENROLMENT_READER_DEPS_CACHE=$other/cache TMPDIR=$other/tmp "$root/scripts/build-deps.sh" "$target" | tail -n 1)
  compare "dependency prefix $target" "${first[$target]}" "${second[$target]}"
done

# The checkout as it stands (tracked files, with their uncommitted changes), elsewhere.
(cd "$root" && git ls-files -z | tar --null -T - -c) | tar -x -C "$other/checkout"
for target in "${targets[@]}"; do
  case "$target" in
    i686-w64-mingw32) preset=windows-i686 variable=ENROLMENT_READER_DEPS_I686 ;;
    x86_64-w64-mingw32) preset=windows-x86_64 variable=ENROLMENT_READER_DEPS_X86_64 ;;
    x86_64-linux-gnu) preset=linux-release variable=ENROLMENT_READER_DEPS_LINUX ;;
  esac
  (cd "$other/checkout" && env "$variable=${second[$target]}" cmake --preset "$preset" >/dev/null \
     && cmake --build --preset "$preset" >/dev/null)
  mkdir -p "$other/binaries/$preset/first" "$other/binaries/$preset/second"
  for build in "$root/build/$preset:first" "$other/checkout/build/$preset:second"; do
    (cd "${build%:*}" && find app simulator -type f -not -path '*/probe/*' \( -name enrolment-reader -o -name '*.exe' -o -name '*.dll' -o -name '*.so' \) \
       -exec cp --parents {} "$other/binaries/$preset/${build##*:}/" \;)
  done
  compare "binaries of $preset ($(cd "$other/binaries/$preset/first" && find . -type f | wc -l) files)" \
    "$other/binaries/$preset/first" "$other/binaries/$preset/second"
done
exit $status
