# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# The release targets that scripts/lib/targets.py reads from CMakePresets.json, their dependency
# prefixes and their build trees, build/<target> (source it; it defines functions only).
TARGETS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)

# One line a target: name, triple, dependency variable, system (windows|linux), architecture.
targets_table() { /usr/bin/python3 "$TARGETS_ROOT/scripts/lib/targets.py" "$TARGETS_ROOT"; }

target_names() { targets_table | awk '{ print $1 }'; }
target_names_of() {  # system (windows|linux)
  targets_table | awk -v wanted="$1" '$4 == wanted { print $1 }'
}

target_field() {  # target-or-triple field-number
  local table value
  table=$(targets_table) || return 1
  value=$(awk -v key="$1" -v field="$2" '$1 == key || $2 == key { print $field; exit }' <<<"$table")
  [ -n "$value" ] || { echo "unknown target '$1' (known: $(awk '{ printf "%s%s", sep, $1; sep = " " }' <<<"$table"))" >&2; return 1; }
  echo "$value"
}
target_name() { target_field "$1" 1; }
target_triple() { target_field "$1" 2; }
target_deps_variable() { target_field "$1" 3; }
target_system() { target_field "$1" 4; }
target_arch() { target_field "$1" 5; }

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

# Runs the target's workflow preset in build/TARGET against the dependency prefix in its variable.
# Fresh when the build tree was configured against another prefix: the packages found there
# (jsoncpp_DIR and the like) stay in its cache, so configuring it again would still link the old
# prefix. Else the build only checks that what an earlier build made is current.
target_workflow() {  # target
  local cache=$TARGETS_ROOT/build/$1/CMakeCache.txt fresh=()
  if [ -f "$cache" ] && [ "$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$cache")" != "$(deps_prefix "$1")" ]; then
    fresh=(--fresh)
  fi
  cmake --workflow --preset "$1" "${fresh[@]}"
}

# Runs the target's workflow against the dependency prefix that scripts/build-deps.sh builds or
# reuses for it, and says how long each took.
build_release_target() {  # target description
  local begin=$SECONDS
  export_deps_prefix "$1"
  echo "dependencies for $2: $(deps_prefix "$1") ($(( SECONDS - begin )) s)" >&2
  begin=$SECONDS
  target_workflow "$1"
  echo "$2 build in $(( SECONDS - begin )) s" >&2
}
