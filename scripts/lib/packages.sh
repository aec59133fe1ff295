# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Package checks shared by the install scripts (source it; it defines functions only), made as the
# calling user; root is asked for only to change something (docs/development.md, "Set-up without
# root"). The caller sets PACKAGES_LOG_NAME (its name in messages) before sourcing.

packages_die() { echo "${PACKAGES_LOG_NAME:-install}: ERROR: $*" >&2; exit 1; }
packages_log() { echo "${PACKAGES_LOG_NAME:-install}: $*" >&2; }

# The packages of the arguments that are not installed, one a line.
missing_packages() {
  local package
  for package in "$@"; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || echo "$package"
  done
}

# Runs a command as root: directly when root already, else through sudo; what it is for goes
# into the message when neither is possible.
can_become_root() {  # reason
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1 \
    || packages_die "$1, which needs root, and sudo is not installed: run this script as root"
}
as_root() {  # reason command...
  can_become_root "$1"
  shift
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get as root; waits up to five minutes for another apt or dpkg to release its lock.
apt_as_root() {  # reason apt-get-arguments...
  local reason=$1
  shift
  as_root "$reason" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" >&2
}

apt_update() {
  # --error-on=any: a repository that cannot be reached is an error, not a warning.
  apt_as_root "$1" update --error-on=any || packages_die "apt-get update failed: package repositories cannot be reached"
}

# Installs what is missing of the arguments; does nothing when all are installed.
ensure_packages() {  # package...
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -gt 0 ] || return 0
  local reason="missing: ${missing[*]}"
  packages_log "installing: ${missing[*]}"
  if ! apt_as_root "$reason" install -y --no-install-recommends "${missing[@]}"; then
    apt_update "$reason"
    apt_as_root "$reason" install -y --no-install-recommends "${missing[@]}" \
      || packages_die "apt-get install failed for: ${missing[*]}"
  fi
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] || packages_die "still not installed after apt-get: ${missing[*]}"
}

# Debian's source packages through a deb-src entry beside the binary one, and their lists; not
# needed when the dependencies are built from a release's third-party source archive. The binary
# entry is a deb822 file (as in Debian's container images) or the one-line sources.list (as the
# installer and debootstrap write it).
PACKAGES_SOURCE_LIST=/etc/apt/sources.list.d/debian-src.sources
PACKAGES_SOURCE_LINES=/etc/apt/sources.list.d/debian-src.list
ensure_source_lists() {
  [ -z "${ENROLMENT_READER_THIRD_PARTY_SOURCE:-}" ] || return 0
  local binary_list=/etc/apt/sources.list.d/debian.sources one_line_list=/etc/apt/sources.list
  if [ -f "$PACKAGES_SOURCE_LIST" ] || [ -f "$PACKAGES_SOURCE_LINES" ]; then
    :
  elif [ -f "$binary_list" ]; then
    write_source_list "$PACKAGES_SOURCE_LIST" "a deb-src entry is missing" \
      sed -E 's/^Types:.*/Types: deb-src/' "$binary_list"
  elif grep -qE '^[[:space:]]*deb[[:space:]]' "$one_line_list" 2>/dev/null; then
    grep -qE '^[[:space:]]*deb-src[[:space:]]' "$one_line_list" \
      || write_source_list "$PACKAGES_SOURCE_LINES" "a deb-src entry is missing" \
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$one_line_list"
  else
    packages_die "neither $binary_list nor deb lines in $one_line_list: cannot derive a deb-src entry"
  fi
  if ! compgen -G '/var/lib/apt/lists/*_source_Sources*' >/dev/null; then
    apt_update "Debian's source package lists are missing"
    compgen -G '/var/lib/apt/lists/*_source_Sources*' >/dev/null \
      || packages_die "no source package lists after apt-get update (check the deb-src entries of /etc/apt)"
  fi
}

write_source_list() {  # file reason command-writing-it...
  local file=$1 reason="$2 ($1)"
  shift 2
  packages_log "writing $file"
  can_become_root "$reason"
  "$@" | as_root "$reason" tee "$file" >/dev/null
}

# Installs PACKAGE at the upstream version UPSTREAM (any Debian revision of it) from the release's
# backports suite, whose entry is derived from the machine's own Debian entry (the same archive,
# the suite CODENAME-backports) when apt has none.
PACKAGES_BACKPORTS_LIST=/etc/apt/sources.list.d/debian-backports.sources
PACKAGES_BACKPORTS_LINES=/etc/apt/sources.list.d/debian-backports.list
backports_package_installed() {  # package upstream
  [[ "$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null)" == "installed $2-"* ]]
}
# Whether apt knows a version of PACKAGE at the upstream version UPSTREAM (2.9 is not 12.9-1).
apt_knows_upstream() {  # package upstream
  apt-cache madison "$1" 2>/dev/null | awk -v wanted="$2-" 'index($3, wanted) == 1 { known = 1 } END { exit !known }'
}
ensure_backports_package() {  # package upstream
  local package=$1 upstream=$2 codename suite
  backports_package_installed "$package" "$upstream" && return 0
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null || true)
  [ -n "$codename" ] || packages_die "cannot tell this Debian release's codename from /etc/os-release"
  suite=$codename-backports
  local binary_list=/etc/apt/sources.list.d/debian.sources one_line_list=/etc/apt/sources.list
  local reason="$package $upstream comes from $suite"
  if ! apt_knows_upstream "$package" "$upstream"; then
    if grep -rqsE "(^|[[:space:]])$suite([[:space:]]|\$)" "$one_line_list" /etc/apt/sources.list.d/; then
      :
    elif [ -f "$binary_list" ]; then
      # The stanzas of the release itself (not its security suite), with the backports suite.
      # shellcheck disable=SC2016 # the program is awk's
      write_source_list "$PACKAGES_BACKPORTS_LIST" "$reason" awk -v codename="$codename" -v suite="$suite" '
        BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && match($0, /(^|\n)Suites:[^\n]*/) {
          line = substr($0, RSTART, RLENGTH)
          if (line ~ ("[: ]" codename "( |$)")) {
            sub(/Suites:[^\n]*/, "Suites: " suite)
            sub(/Types:[^\n]*/, "Types: deb")
            print
          }
        }' "$binary_list"
    elif grep -qE "^[[:space:]]*deb[[:space:]].*[[:space:]]${codename}[[:space:]]" "$one_line_list" 2>/dev/null; then
      write_source_list "$PACKAGES_BACKPORTS_LINES" "$reason" \
        sed -nE "s/^([[:space:]]*deb[[:space:]].*[[:space:]])$codename([[:space:]])/\\1$suite\\2/p" "$one_line_list"
    else
      packages_die "neither $binary_list nor deb lines in $one_line_list: cannot derive a $suite entry"
    fi
    apt_update "$reason"
  fi
  packages_log "installing: $package $upstream ($suite)"
  apt_as_root "$reason" install -y --no-install-recommends -t "$suite" "$package" \
    || packages_die "apt-get install failed for $package from $suite"
  backports_package_installed "$package" "$upstream" \
    || packages_die "$package $upstream is still not installed after apt-get: $(dpkg-query -W "$package" 2>&1)"
}

ensure_architecture() {  # dpkg-architecture
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  packages_log "adding architecture $1"
  as_root "the package architecture $1 is missing" dpkg --add-architecture "$1"
  apt_update "the package architecture $1 is missing"
}
