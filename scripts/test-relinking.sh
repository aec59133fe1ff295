#!/usr/bin/env bash
# Relinks the Linux release binary against a modified QtCore as the notices of its package say:
# runs the commands of their relinking section exactly as they stand there (its indented lines),
# with a one-line change to a QtCore source after the first group of them, in an empty folder
# with the release's two source archives, a cold dependency cache and apt's package sources
# unavailable. Passes when the commands succeed, nothing called apt, and the new binary carries
# the change and runs.
# Usage: test-relinking.sh [DIST_DIR]   (default: dist/, as scripts/release.sh left it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
. "$root/scripts/lib/checks.sh"
. "$root/scripts/lib/no-apt.sh"
dist=$(cd "${1:-$root/dist}" && pwd -P)
package=$(find "$dist" -maxdepth 1 -name 'enrolment-reader-[0-9]*-linux-x86_64.tar.gz')
[ -n "$package" ] || { echo "no Linux package in $dist (run scripts/release.sh)" >&2; exit 1; }
version=$(basename "$package" -linux-x86_64.tar.gz)
version=${version#enrolment-reader-}
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-relinking.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/package" "$work/folder"
tar -xzf "$package" -C "$work/package"
notices=$work/package/THIRD-PARTY-NOTICES.txt

# The section runs from its heading to the next rule; a group of commands is a run of lines
# indented by four spaces.
awk -v out="$work/group" '
  /^Relinking against a modified QtCore/ { inside = 1; next }
  inside && /^====/ { exit }
  inside && /^    / { if (!open) { groups++; open = 1 } print substr($0, 5) > (out "-" groups ".sh"); next }
  inside { open = 0 }' "$notices"
groups=$(find "$work" -maxdepth 1 -name 'group-*.sh' | wc -l)
check "the relinking section has groups of commands" "$([ "$groups" -ge 2 ] && echo yes)" yes
# "... links the tool against it: FOLDER/PATH." names the new binary.
binary=$(sed -n '/^Relinking against a modified QtCore/,/^====/p' "$notices" | tr '\n' ' ' \
  | sed -n 's/.*links the tool against it: \([^ ]*[^. ]\)\.* .*/\1/p')
check "the relinking section names the new binary" "$(basename "$binary")" enrolment-reader

# The change: the text of a warning of QString::arg, which the tool links.
source_file=qt6-base/src/corelib/text/qstring.cpp
original='"QString::arg: %d argument(s) missing in %ls"'
marker='(relinked QtCore)'
{
  cat "$work/group-1.sh"
  echo "cp $source_file '$work/pristine.cpp'"
  echo "sed -i 's/$original/${original%\"} $marker\"/' $source_file"
  for ((group = 2; group <= groups; group++)); do cat "$work/group-$group.sh"; done
} >"$work/steps.sh"

cp "$dist/enrolment-reader-$version-source.tar.gz" "$dist/enrolment-reader-$version-third-party-source.tar.gz" "$work/folder/"
start=$(date +%s)
(
  apt_unavailable "$work/no-apt"
  cd "$work/folder"
  ENROLMENT_READER_DEPS_CACHE=$work/cache check_run "the relinking commands succeed" 0 bash -euo pipefail "$work/steps.sh"
  printf '%s\n' "$CHECK_OUTPUT" >"$work/steps.log"
  check "nothing called apt" "$(apt_calls "$work/no-apt")" ""
  check "the change is one line" "$(diff "$work/pristine.cpp" "$source_file" | grep -c '^>' || true)" 1
  check "the release's binary lacks the change" "$(grep -c -F "$marker" "$work/package/bin/enrolment-reader" || true)" 0
  check "the new binary carries the change" "$(grep -c -F "missing in %ls $marker" "$binary" 2>/dev/null || true)" 1
  build=${binary%/app/enrolment-reader}
  check_run "the new binary lists the simulator's readers" 0 \
    env LD_LIBRARY_PATH="$build/simulator/card:$build/simulator/fingerprint" "$binary" --list card
  echo "relinking took $(( $(date +%s) - start )) s" >&2
  checks_done
)
