#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Runs clang-tidy-14 (.clang-tidy) over the project's own sources with the compile commands of a
# build folder, one instance a core; any finding fails. Generated and third-party code is not
# checked, and of the headers only the project's own.
# Usage: check-tidy.sh BUILD_DIR [CHECKED_BUILD_DIR]
#   With CHECKED_BUILD_DIR only the sources that its compile commands do not hold are checked:
#   `check-tidy.sh build/windows-i686 build/default` checks the Windows-only sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v run-clang-tidy-14 >/dev/null || { echo "skipped: clang-tidy-14 is not installed" >&2; exit 77; }
build=$(cd "$1" && pwd)
checked=${2:+$(cd "$2" && pwd)}
[ -f "$build/compile_commands.json" ] || { echo "skipped: no compile_commands.json in $build" >&2; exit 77; }

# Project sources, as exact-path patterns for run-clang-tidy.
sources=$(/usr/bin/python3 - "$root" "$build" "$checked" <<'PY'
import json, os, re, sys
root, build, checked = sys.argv[1], sys.argv[2], sys.argv[3]
def files(folder):
    with open(os.path.join(folder, "compile_commands.json")) as database:
        return {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(database)}
project = re.compile(re.escape(root) + r"/(app|readers|simulator|tests)/.*\.(c|cpp)$")
selected = {f for f in files(build) if project.match(f)} - (files(checked) if checked else set())
print("\n".join("^" + re.escape(f) + "$" for f in sorted(selected)))
PY
)
[ -n "$sources" ] || { echo "no sources to check in $build" >&2; exit 0; }

arguments=()
# A cross build's commands name the mingw-w64 compiler; clang parses them for the same target,
# with that compiler's C++ library headers.
compiler=$(/usr/bin/python3 -c 'import json,sys; c=json.load(open(sys.argv[1]))[0]; print(c.get("command", "").split()[0])' \
  "$build/compile_commands.json")
target=$(printf '%s' "$compiler" | sed -n 's#^\(.*/\)\{0,1\}\([a-z0-9_]*-w64-mingw32\)-[^/]*$#\2#p')
if [ -n "$target" ]; then
  arguments+=(-extra-arg-before="--target=$target")
  while read -r folder; do
    arguments+=(-extra-arg="-isystem$folder")
  done < <(echo | "$compiler" -xc++ -E -v - 2>&1 | sed -n 's#^ \(/.*/c++[^ ]*\)$#\1#p')
fi

# shellcheck disable=SC2016 # the $ stands in the pattern: an end of line to escape
headers="^$(printf '%s' "$root" | sed 's/[.[\*^$()+?{|]/\\&/g')/(app|readers|simulator|tests)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
mapfile -t patterns <<<"$sources"
status=0
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet -header-filter "$headers" "${arguments[@]}" "${patterns[@]}" \
  >"$log" 2>&1 || status=$?
# The findings, without colours and without the counts of what the header filter left out.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy-14 ' ||
  true
echo "clang-tidy over ${#patterns[@]} sources of $build in $(( $(date +%s) - start )) s" >&2
exit "$status"
