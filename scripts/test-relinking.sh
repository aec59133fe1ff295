#!/usr/bin/env bash
# Relinks the 32-bit Windows executable (the target whose QtCore builds fastest) against a
# modified QtCore as the notices of its package say: runs the commands of their relinking
# section exactly as they stand there (its indented lines), with a one-line change to a QtCore
# source after the first group of them, in an empty folder with the release's two source
# archives, a cold dependency cache and apt's package sources unavailable. Passes when the
# commands succeed, nothing called apt, and the new executable carries the change.
# Usage: test-relinking.sh [DIST_DIR]   (default: dist/, as scripts/release.sh left it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
. "$root/scripts/lib/checks.sh"
. "$root/scripts/lib/no-apt.sh"
dist=$(cd "${1:-$root/dist}" && pwd -P)
package=$(find "$dist" -maxdepth 1 -name 'enrolment-reader-[0-9]*-windows-i686.zip')
[ -n "$package" ] || { echo "no windows-i686 package in $dist (run scripts/release.sh)" >&2; exit 1; }
version=$(basename "$package" -windows-i686.zip)
version=${version#enrolment-reader-}
work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-relinking.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/package" "$work/folder"
/usr/bin/python3 -m zipfile -e "$package" "$work/package"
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
check "the relinking section names the new executable" "$(basename "$binary")" enrolment-reader.exe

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
  check "the release's executable lacks the change" "$(grep -a -c -F "$marker" "$work/package/bin/enrolment-reader.exe" || true)" 0
  check "the new executable carries the change" "$(grep -a -c -F "missing in %ls $marker" "$binary" 2>/dev/null || true)" 1
  echo "relinking took $(( $(date +%s) - start )) s" >&2
  checks_done
)
