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
  local output line
  output=$(cmake -P "$1/cmake/SourceIdentity.cmake") || return 1
  source_version='' source_commit='' source_date_epoch='' source_unknown_because=''
  while IFS= read -r line; do
    case "$line" in
      version=*) source_version=${line#version=} ;;
      commit=*) source_commit=${line#commit=} ;;
      source_date_epoch=*) source_date_epoch=${line#source_date_epoch=} ;;
      unknown_because=*) source_unknown_because=${line#unknown_because=} ;;
    esac
  done <<<"$output"
  [ -n "$source_version" ] && [ -n "$source_commit" ]
}
