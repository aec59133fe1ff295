# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# For tests that show a build needs no package source (source it; it defines functions only).
# apt_unavailable FOLDER puts an apt-get, apt-cache and apt first on the PATH that record their
# call in FOLDER/apt-calls and fail, and points APT_CONFIG at a configuration with no source
# lists, so that neither those commands nor apt called by its full path know any package source.
apt_unavailable() {  # folder
  local folder=$1 tool
  mkdir -p "$folder/bin" "$folder/sources.list.d" "$folder/lists/partial"
  : >"$folder/apt-calls"
  for tool in apt-get apt-cache apt; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/apt-calls"\necho "%s: no package source in this test" >&2\nexit 100\n' \
      "$tool" "$folder" "$tool" >"$folder/bin/$tool"
    chmod 755 "$folder/bin/$tool"
  done
  printf 'Dir::Etc::sourcelist "%s/sources.list";\nDir::Etc::sourceparts "%s/sources.list.d";\nDir::State::lists "%s/lists";\n' \
    "$folder" "$folder" "$folder" >"$folder/apt.conf"
  : >"$folder/sources.list"
  export PATH="$folder/bin:$PATH" APT_CONFIG="$folder/apt.conf"
}

apt_calls() {  # folder -> the calls of apt, one a line
  cat "$1/apt-calls"
}
