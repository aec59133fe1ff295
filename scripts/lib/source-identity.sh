# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# The version and identity of the sources at a folder, as the build reads them (source it; it
# defines a function only). cmake/SourceIdentity.cmake is the one reader of both.

# shellcheck disable=SC2034 # the caller reads them
# Sets source_version, source_commit ("unknown" when it cannot be told), source_date_epoch
# (empty then) and source_unknown_because (why, or empty).
read_source_identity() {  # source-dir
  local output name value
  output=$(cmake -P "$1/cmake/SourceIdentity.cmake") || return 1
  source_version='' source_commit='' source_date_epoch='' source_unknown_because=''
  # One line a variable: `name=value`.
  while IFS='=' read -r name value; do
    printf -v "$name" '%s' "$value"
  done <<<"$output"
  [ -n "$source_version" ] && [ -n "$source_commit" ]
}
