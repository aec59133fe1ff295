# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# The release targets (source it; it defines functions only). A target is named as its CMake
# preset and its build folder, build/<target>; scripts/build-deps.sh builds its dependencies for
# its GNU triple, and the preset finds them through its environment variable.
TARGETS_TABLE="
windows-i686    i686-w64-mingw32    ENROLMENT_READER_DEPS_I686
windows-x86_64  x86_64-w64-mingw32  ENROLMENT_READER_DEPS_X86_64
linux-release   x86_64-linux-gnu    ENROLMENT_READER_DEPS_LINUX
"
TARGETS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)

target_names() { awk 'NF { print $1 }' <<<"$TARGETS_TABLE"; }

target_field() {  # target-or-triple field-number
  local value
  value=$(awk -v key="$1" -v field="$2" '$1 == key || $2 == key { print $field; exit }' <<<"$TARGETS_TABLE")
  [ -n "$value" ] || { echo "unknown target '$1' (known: $(target_names | tr '\n' ' '))" >&2; return 1; }
  echo "$value"
}
target_name() { target_field "$1" 1; }
target_triple() { target_field "$1" 2; }
target_deps_variable() { target_field "$1" 3; }

# Exports the target's variable with the dependency prefix that scripts/build-deps.sh builds or
# reuses; with --keep-given, a prefix that the caller set already stays.
export_deps_prefix() {  # target [--keep-given]
  local variable prefix
  variable=$(target_deps_variable "$1")
  if [ "${2:-}" = --keep-given ] && [ -n "${!variable:-}" ]; then return 0; fi
  prefix=$("$TARGETS_ROOT/scripts/build-deps.sh" "$(target_triple "$1")" | tail -n 1)
  export "$variable=$prefix"
}

deps_prefix() {  # target -> the prefix in its variable
  local variable
  variable=$(target_deps_variable "$1")
  echo "${!variable}"
}
