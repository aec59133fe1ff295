# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Helpers of the build scripts for the build trees of the presets.

# Prints --fresh when the build tree at $1 was configured against another dependency prefix than
# $2: the packages found there (jsoncpp_DIR and the like) stay in its cache, so configuring it again
# would still link the old prefix.
fresh_when_prefix_changed() {  # build-dir prefix
  local cache=$1/CMakeCache.txt configured
  [ -f "$cache" ] || return 0
  configured=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$cache")
  [ "$configured" = "$2" ] || echo --fresh
}
