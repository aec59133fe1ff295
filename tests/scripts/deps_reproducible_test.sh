#!/usr/bin/env bash
# Shows that the dependency prefixes and the binaries built on them do not depend on where they
# were built: rebuilds the dependencies of every target into a second, empty cache (from another
# temporary folder), compares each prefix byte for byte with the one of the usual cache, then
# builds the release binaries from a copy of this checkout in another folder against the second
# cache and compares them with those of this checkout's build folders (all but the test-only probe DLL).
# Run by hand (it builds everything twice: about 15 minutes on 2 cores); the usual builds must
# have run first (scripts/build-windows.sh, scripts/build-linux-release.sh).
# Usage: deps_reproducible_test.sh [TARGET...]   (windows-i686, windows-x86_64, linux-release, or
#   their triples; default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$root/scripts/lib/checks.sh"
. "$root/scripts/lib/targets.sh"
. "$root/scripts/lib/source-identity.sh"
targets=()
for target in "$@"; do targets+=("$(target_name "$target")"); done
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(target_names)
other=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-second-build.XXXXXX")
# Kept when something differs, for a look at the two sides.
trap 'if [ "$CHECKS_FAILED" = 0 ]; then rm -rf "$other"; else echo "both sides kept in $other" >&2; fi' EXIT
mkdir -p "$other/cache" "$other/tmp" "$other/checkout"

declare -A first second
for target in "${targets[@]}"; do
  export_deps_prefix "$target"
  first[$target]=$(deps_prefix "$target")
  second[$target]=$(ENROLMENT_READER_DEPS_CACHE=$other/cache TMPDIR=$other/tmp "$root/scripts/build-deps.sh" "$(target_triple "$target")" | tail -n 1)
  check_run "same dependency prefix $target" 0 diff -r --no-dereference -q "${first[$target]}" "${second[$target]}"
done

# The checkout as it stands (tracked files, with their uncommitted changes), elsewhere.
/usr/bin/python3 -B "$root/scripts/lib/project_files.py" "$root" | tar -C "$root" --null -T - -c | tar -x -C "$other/checkout"
# Without git metadata the copy names its commit as a source archive does.
read_source_identity "$root" || { echo "cannot tell the commit of $root: $source_unknown_because" >&2; exit 1; }
printf 'commit=%s\nsource_date_epoch=%s\nversion=%s\n' "$source_commit" "$source_date_epoch" "$source_version" \
  >"$other/checkout/source-identity.txt"
for target in "${targets[@]}"; do
  (cd "$other/checkout" && env "$(target_deps_variable "$target")=${second[$target]}" cmake --preset "$target" >/dev/null \
     && cmake --build --preset "$target" >/dev/null)
  mkdir -p "$other/binaries/$target/first" "$other/binaries/$target/second"
  for build in "$root/build/$target:first" "$other/checkout/build/$target:second"; do
    (cd "${build%:*}" && find app simulator -type f -not -path '*/probe/*' \( -name enrolment-reader -o -name '*.exe' -o -name '*.dll' -o -name '*.so' \) \
       -exec cp --parents {} "$other/binaries/$target/${build##*:}/" \;)
  done
  check_run "same binaries of $target ($(cd "$other/binaries/$target/first" && find . -type f | wc -l) files)" 0 \
    diff -r --no-dereference -q "$other/binaries/$target/first" "$other/binaries/$target/second"
done
checks_done
