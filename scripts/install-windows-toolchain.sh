#!/usr/bin/env bash
# Installs what cross-building and testing the Windows executables needs on Debian 12:
# the mingw-w64 compilers (posix thread model), Wine for both architectures, the host Qt
# (tools plus the CMake packages a cross build of Qt locates them through; same version as
# the qt6-base source) and a deb-src entry so that scripts/build-windows-deps.sh can fetch Debian's sources.
# Does nothing when everything is already there. Must run as root.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

die() { echo "install-windows-toolchain: ERROR: $*" >&2; exit 1; }
log() { echo "install-windows-toolchain: $*" >&2; }

PACKAGES=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-i686-dev mingw-w64-x86-64-dev
  wine wine64 wine32:i386
  qt6-base-dev-tools qt6-base-dev
  dpkg-dev
)
SRC_LIST=/etc/apt/sources.list.d/debian-src.sources
BIN_LIST=/etc/apt/sources.list.d/debian.sources

is_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    is_installed "$p" || echo "$p"
  done
}

have_source_lists() {
  [ -f "$SRC_LIST" ] && compgen -G '/var/lib/apt/lists/*_source_Sources*' >/dev/null
}

# Another apt/dpkg may be running: wait for its locks instead of failing or killing it.
apt_run() {
  local try out rc
  for try in $(seq 1 60); do
    rc=0
    out=$(apt-get -o DPkg::Lock::Timeout=300 "$@" 2>&1) || rc=$?
    printf '%s\n' "$out" >&2
    if [ "$rc" -eq 0 ]; then return 0; fi
    if printf '%s' "$out" | grep -qiE 'could not get lock|unable to acquire|lock-frontend|is another process using it'; then
      log "apt is busy (attempt $try), waiting..."
      sleep 10
      continue
    fi
    return "$rc"
  done
  return 1
}

apt_update() {
  # --error-on=any: a repository that cannot be reached is an error, not a warning.
  apt_run update --error-on=any || die "apt-get update failed: package repositories cannot be reached"
}

[ "$(id -u)" -eq 0 ] || die "must run as root"

need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
mapfile -t missing < <(missing_packages)

if [ "$need_i386" -eq 0 ] && [ "${#missing[@]}" -eq 0 ] && have_source_lists; then
  log "everything already installed"
  exit 0
fi

updated=0
if [ "$need_i386" -eq 1 ]; then
  log "adding architecture i386"
  dpkg --add-architecture i386
fi

if [ ! -f "$SRC_LIST" ]; then
  [ -f "$BIN_LIST" ] || die "$BIN_LIST not found: cannot derive a deb-src entry"
  log "writing $SRC_LIST"
  tmp=$(mktemp "$SRC_LIST.XXXXXX")
  sed -E 's/^Types:.*/Types: deb-src/' "$BIN_LIST" >"$tmp"
  chmod 644 "$tmp"
  mv -f "$tmp" "$SRC_LIST"
fi

if [ "$need_i386" -eq 1 ] || [ "${#missing[@]}" -gt 0 ] || ! have_source_lists; then
  log "apt-get update"
  apt_update
  updated=1
fi

mapfile -t missing < <(missing_packages)
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing: ${missing[*]}"
  if ! apt_run install -y --no-install-recommends "${missing[@]}"; then
    if [ "$updated" -eq 0 ]; then apt_update; fi
    apt_run install -y --no-install-recommends "${missing[@]}" \
      || die "apt-get install failed for: ${missing[*]}"
  fi
fi

mapfile -t missing < <(missing_packages)
[ "${#missing[@]}" -eq 0 ] || die "still not installed after apt-get: ${missing[*]}"
have_source_lists || die "no source package lists after apt-get update (check $SRC_LIST)"
command -v i686-w64-mingw32-g++-posix >/dev/null || die "i686-w64-mingw32-g++-posix not on PATH"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || die "x86_64-w64-mingw32-g++-posix not on PATH"
command -v wine >/dev/null || die "wine not on PATH"
log "done"
