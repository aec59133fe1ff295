#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Builds the static dependencies (jsoncpp, Boost.Program_options) for one target from the
# Debian sources that scripts/pinned-sources.txt pins, into a cached prefix outside the source tree:
#
#   prefix=$(scripts/build-deps.sh TARGET | tail -n1)
#
# TARGET: the GNU triple of a release target. Sources through apt's deb-src entry, or from the
# release's third-party source archive that ENROLMENT_READER_THIRD_PARTY_SOURCE names. The cache,
# its key, what a prefix holds and how a consumer uses it: docs/releasing.md, "Dependency prefixes".
set -euo pipefail
export LC_ALL=C.UTF-8 TZ=UTC

# Keep standard output for the prefix path alone.
exec 3>&1 1>&2

# The message is said again after the log excerpt that a failure prints.
die() {
  echo "build-deps: ERROR: $*" >&2
  if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then echo "build-deps: ERROR: $*" >>"$WORK/errors"; fi
  exit 1
}
log() { echo "build-deps: $*" >&2; }

SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
REPO=$(cd "$(dirname "$SCRIPT")/.." && pwd -P)
. "$REPO/scripts/lib/pins.sh"
. "$REPO/scripts/lib/targets.sh"
TRIPLES=$(targets_table | awk '{ print $2 }' | paste -sd' ') || die "the targets of CMakePresets.json cannot be read"
[ $# -eq 1 ] || die "usage: $0 TRIPLE (one of: $TRIPLES)"
TARGET=$1
[[ " $TRIPLES " == *" $TARGET "* ]] || die "unknown target '$TARGET' (expected one of: $TRIPLES)"
SYSTEM=$(target_system "$TARGET")
ARCH=$(target_arch "$TARGET")
case "$ARCH" in
  i686) ADDRESS_MODEL=32 ;;
  *) ADDRESS_MODEL=64 ;;
esac
DEBIAN_SOURCES=$REPO/scripts/release/debian_sources.py
INSTALL_PREFIX=/opt/enrolment-reader-deps/$TARGET
MAPPED_WORK=/usr/src/enrolment-reader-deps

pkg_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }

KEY_FILES=("$SCRIPT" "$DEBIAN_SOURCES")
TOOLCHAIN_ARGS=()
if [ "$SYSTEM" = windows ]; then
  TOOLCHAIN=$REPO/cmake/toolchains/$TARGET.cmake
  [ -f "$TOOLCHAIN" ] || die "toolchain file $TOOLCHAIN not found"
  KEY_FILES+=("$TOOLCHAIN" "$REPO/cmake/toolchains/mingw-common.cmake")
  CXX=$TARGET-g++-posix
  AR=$TARGET-ar
  RANLIB=$TARGET-ranlib
  COMPILER_PACKAGE=g++-mingw-w64-${ARCH//_/-}-posix
  command -v "$CXX" >/dev/null || die "$CXX not found: run scripts/install-windows-toolchain.sh"
  # Stack protection would need libssp on mingw-w64; the executable's own flags do the rest.
  HARDENING=()
  # The Windows executable's size is part of what it costs to ship: optimised for size.
  OPTIMIZE=-Os
  CMAKE_OPTIMIZE=(-DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG")
else
  CXX=g++
  AR="ar"
  RANLIB="ranlib"
  COMPILER_PACKAGE=g++-$(g++ -dumpversion | cut -d. -f1)
  [ "$(gcc -dumpmachine)" = "$TARGET" ] || die "the native compiler does not build for $TARGET"
  # Debian's own hardening of these packages; position-independent for a PIE executable.
  HARDENING=(-fPIC -fstack-protector-strong -D_FORTIFY_SOURCE=2)
  OPTIMIZE=-O2
  CMAKE_OPTIMIZE=()
fi
COMPILER_VER=$(pkg_version "$COMPILER_PACKAGE")
B2_PACKAGE=libboost1.74-tools-dev
B2_VER=$(pkg_version "$B2_PACKAGE")
command -v b2 >/dev/null || die "b2 not found: run scripts/install-deps.sh ($B2_PACKAGE)"

THIRD_PARTY=${ENROLMENT_READER_THIRD_PARTY_SOURCE:-}
if [ -n "$THIRD_PARTY" ]; then
  [ -e "$THIRD_PARTY" ] || die "ENROLMENT_READER_THIRD_PARTY_SOURCE names nothing: $THIRD_PARTY"
  THIRD_PARTY=$(readlink -f "$THIRD_PARTY")
fi

JSONCPP_VER=$(pinned_version libjsoncpp)
BOOST_VER=$(pinned_version boost1.74)
[ -n "$JSONCPP_VER" ] || die "libjsoncpp is not pinned in $PINS_FILE"
[ -n "$BOOST_VER" ] || die "boost1.74 is not pinned in $PINS_FILE"

VERSIONS="libjsoncpp=$JSONCPP_VER boost1.74=$BOOST_VER
compiler=$COMPILER_VER b2=$B2_VER"
KEY=$( {
  echo "target=$TARGET"
  echo "$VERSIONS"
  sha256sum "${KEY_FILES[@]}" | cut -d' ' -f1
} | sha256sum | cut -c1-12)

CACHE=${ENROLMENT_READER_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/enrolment-reader/deps}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd -P)
PREFIX=$CACHE/$TARGET-$KEY
STAMP=$PREFIX/.complete

reuse_complete_prefix() {  # note
  [ -f "$STAMP" ] || return 0
  log "reusing $PREFIX$1"
  echo "$PREFIX" >&3
  exit 0
}
reuse_complete_prefix ""
# One build per key at a time; a second caller waits and then reuses the result.
exec 9>"$CACHE/.$TARGET-$KEY.lock"
flock 9
reuse_complete_prefix " (built meanwhile)"

JOBS=$(nproc)
# Through the environment, so that the recorded build commands do not depend on the machine.
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS
WORK=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-deps.XXXXXX")
# The staging dir lies in the cache so that the final rename stays on one file system.
STAGING=$(mktemp -d "$CACHE/.staging-$TARGET-$KEY.XXXXXX")
DEST=$STAGING$INSTALL_PREFIX
META=$DEST/share/enrolment-reader-deps
LOG=$WORK/build.log
cleanup() {
  local rc=$?
  if [ $rc -ne 0 ] && [ -f "$LOG" ]; then
    cp -f "$LOG" "$CACHE/last-failure-$TARGET.log" 2>/dev/null || true
    echo "----- last lines of the build log (whole log: $CACHE/last-failure-$TARGET.log) -----" >&2
    tail -n 60 "$LOG" >&2 || true
    if [ -f "$WORK/errors" ]; then cat "$WORK/errors" >&2; fi
  fi
  rm -rf "$WORK" "$STAGING"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if [ "$SYSTEM" = windows ]; then
  # Used from the work folder, so that the builds record no path of this checkout.
  mkdir -p "$WORK/toolchains"
  cp "$TOOLCHAIN" "$REPO/cmake/toolchains/mingw-common.cmake" "$WORK/toolchains/"
  TOOLCHAIN_ARGS=(-DCMAKE_TOOLCHAIN_FILE="$WORK/toolchains/$TARGET.cmake")
fi
# Each function and data item in a section of its own, for the executable's --gc-sections.
CFLAGS_LIST=(-ffile-prefix-map="$WORK=$MAPPED_WORK" "${HARDENING[@]}" -ffunction-sections -fdata-sections)
CFLAGS_ALL="${CFLAGS_LIST[*]}"

# --- recording what each component is made of ----------------------------------------------
# The record, share/enrolment-reader-deps/components.json (docs/releasing.md, "Dependency
# prefixes"): each component's entry goes into $WORK/components as it is built.
COMMANDS=()
# A command line as recorded: shell-quoted, with the temporary folders by their role.
recorded() {
  local line
  line=$(printf '%q ' "$@")
  line=${line% }
  line=${line//"$STAGING"/<destdir>}
  line=${line//"$WORK/src"/<source>}
  line=${line//"$WORK/build"/<build>}
  line=${line//"$WORK"/<work>}
  printf '%s' "$line"
}
run() {
  COMMANDS+=("$(recorded "$@")")
  "$@" >>"$LOG" 2>&1 || die "failed: $*"
}

json_list() { jq -n '$ARGS.positional' --args "$@"; }

installed_files() {  # -> the archives and objects below $DEST but our own records, relative, sorted
  (cd "$DEST" && find . -path ./share/enrolment-reader-deps -prune -o -type f \
    \( -name '*.a' -o -name '*.o' -o -name '*.obj' \) -print | sed 's#^\./##' | LC_ALL=C sort)
}

INSTALLED_BEFORE=""
component_begin() {  # source-package
  COMMANDS=()
  # As Debian builds it: any date the build writes is that of the package's last change.
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$WORK/src/$1/debian/changelog" -STimestamp)
  export SOURCE_DATE_EPOCH
  INSTALLED_BEFORE=$(installed_files)
}
component_end() {  # source-package version
  local name=$1 version=$2 installed archives objects files upstream
  installed=$(comm -13 <(printf '%s\n' "$INSTALLED_BEFORE") <(installed_files))
  mapfile -t archives < <(grep '\.a$' <<<"$installed")
  mapfile -t objects < <(grep -E '\.(o|obj)$' <<<"$installed")
  [ ${#archives[@]} -gt 0 ] || die "$name installed no static archive"
  mapfile -t files <"$WORK/files-$name"
  mkdir -p "$META/copyright"
  cp "$WORK/src/$name/debian/copyright" "$META/copyright/$name"
  upstream=$(debian_sources upstream-version "$version")
  jq -n --arg name "$name" --arg version "$version" --arg upstream "$upstream" \
    --argjson files "$(json_list "${files[@]/#/share/enrolment-reader-deps/sources/}")" \
    --argjson commands "$(json_list "${COMMANDS[@]}")" \
    --argjson archives "$(json_list "${archives[@]}")" --argjson objects "$(json_list "${objects[@]}")" \
    '{source_package: $name, version: $version, upstream_version: $upstream, source_files: $files,
      build_commands: $commands, archives: $archives, objects: $objects,
      copyright: "share/enrolment-reader-deps/copyright/\($name)"}' >>"$WORK/components" \
    || die "recording $name failed"
}

# --- sources -------------------------------------------------------------------------------
# Fetched once per version into the cache (all targets share them), checked at every use, kept
# in every prefix.
# .dsc files and source lists as Debian's python3-debian reads them.
debian_sources() { /usr/bin/python3 -B "$DEBIAN_SOURCES" "$@" || die "debian_sources.py $1 failed"; }
# A .dsc with the pinned SHA-256, and beside it every file it lists, with the SHA-256 it gives.
verify_source() {  # .dsc sha256
  local dsc=$1 pinned=$2 actual checksums mismatches
  [ -f "$dsc" ] || die "$dsc not found"
  actual=$(sha256sum "$dsc" | cut -d' ' -f1)
  [ "$actual" = "$pinned" ] \
    || die "$(basename "$dsc") has the SHA-256 $actual, but $PINS_FILE pins $pinned: not the pinned source"
  checksums=$(debian_sources dsc-checksums "$dsc")
  [ -n "$checksums" ] || die "$(basename "$dsc") lists no SHA-256 checksums"
  mismatches=$(cd "$(dirname "$dsc")" && { sha256sum --strict --quiet -c - 2>&1 || true; } <<<"$checksums")
  [ -z "$mismatches" ] || die "files of $(basename "$dsc") that are missing or differ from its checksums: ${mismatches//$'\n'/; }"
}
download_source() {  # name version dsc store -> its files in the store
  local name=$1 version=$2 dsc=$3 store=$4 known
  if [ -n "$THIRD_PARTY" ]; then
    local from=$THIRD_PARTY/sources files
    if [ ! -d "$THIRD_PARTY" ]; then
      # The archive's sources/ folder, unpacked once per build.
      from=$WORK/third-party/sources
      if [ ! -d "$WORK/third-party" ]; then
        mkdir "$WORK/third-party"
        tar -xzf "$THIRD_PARTY" -C "$WORK/third-party" --strip-components=1 --wildcards '*/sources/*' >>"$LOG" 2>&1 \
          || die "cannot unpack the sources of the third-party source archive $THIRD_PARTY"
      fi
    fi
    [ -f "$from/$dsc" ] || die "$name $version, which $PINS_FILE pins, is not in the third-party source archive $THIRD_PARTY (no sources/$dsc): use the archive of a release built with these pins"
    files=$(debian_sources dsc-files "$from/$dsc")
    (cd "$from" && xargs cp -t "$store") <<<"$files" 2>>"$LOG" \
      || die "the third-party source archive $THIRD_PARTY lacks files of $dsc"
    return
  fi
  known=$(apt-cache showsrc --only-source "$name" 2>/dev/null | debian_sources source-dscs | cut -d' ' -f1 | sort -u | tr '\n' ' ')
  [ -n "$known" ] || die "$name $version cannot be had: apt knows no source package $name (no deb-src entry: run scripts/install-deps.sh --release). Or build from a release's third-party source archive: ENROLMENT_READER_THIRD_PARTY_SOURCE=ARCHIVE"
  [[ " $known" == *" $version "* ]] \
    || die "$name $version, which $PINS_FILE pins, cannot be had: apt knows only $known(after apt-get update). Build from the third-party source archive of a release with these pins (ENROLMENT_READER_THIRD_PARTY_SOURCE=ARCHIVE), or pin what apt has (scripts/update-pins.sh)"
  mkdir "$WORK/dl-$name"
  # apt drops privileges to _apt for downloads; let it write here.
  chmod 755 "$WORK"
  if id _apt >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then chown _apt "$WORK/dl-$name"; fi
  (cd "$WORK/dl-$name" && apt-get source --download-only "$name=$version") >>"$LOG" 2>&1 \
    || die "$name $version cannot be had: apt-get source $name=$version failed (network?)"
  cp "$WORK/dl-$name"/* "$store/"
}
fetch_source() {  # name version -> unpacked dir in $WORK/src/<name>
  local name=$1 version=$2 dsc store pinned
  dsc=${name}_${version#*:}.dsc
  store=$CACHE/sources/${name}_${version#*:}
  pinned=$(pinned_dsc_sha256 "$name")
  (
    flock 8
    if [ ! -f "$store/.complete" ]; then
      rm -rf "$store"
      mkdir -p "$store"
      download_source "$name" "$version" "$dsc" "$store"
    fi
    verify_source "$store/$dsc" "$pinned"
    touch "$store/.complete"
  ) 8>"$CACHE/.sources.lock"
  debian_sources dsc-files "$store/$dsc" >"$WORK/files-$name"
  mkdir -p "$META/sources"
  local file
  while read -r file; do
    cp -l "$store/$file" "$META/sources/" 2>/dev/null || cp "$store/$file" "$META/sources/"
  done <"$WORK/files-$name"
  dpkg-source --require-strong-checksums -x "$META/sources/$dsc" "$WORK/src/$name" >>"$LOG" 2>&1 \
    || die "dpkg-source -x $dsc failed"
}

log "building into $PREFIX ($JOBS jobs; libjsoncpp $JSONCPP_VER, boost1.74 $BOOST_VER)"
[ -z "$THIRD_PARTY" ] || log "sources from $THIRD_PARTY"
start=$SECONDS
mkdir -p "$WORK/src" "$WORK/build" "$DEST"
log "fetching sources"
fetch_source libjsoncpp "$JSONCPP_VER"
fetch_source boost1.74 "$BOOST_VER"

GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
CMAKE_COMMON=(
  "${GENERATOR[@]}" "${TOOLCHAIN_ARGS[@]}"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$INSTALL_PREFIX"
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DCMAKE_C_FLAGS="$CFLAGS_ALL"
  -DCMAKE_CXX_FLAGS="$CFLAGS_ALL"
  "${CMAKE_OPTIMIZE[@]}"
)

# --- jsoncpp -------------------------------------------------------------------------------
log "jsoncpp"
component_begin libjsoncpp
run cmake -S "$WORK/src/libjsoncpp" -B "$WORK/build/jsoncpp" "${CMAKE_COMMON[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
  -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_EXAMPLE=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON
run cmake --build "$WORK/build/jsoncpp"
run env DESTDIR="$STAGING" cmake --install "$WORK/build/jsoncpp"
component_end libjsoncpp "$JSONCPP_VER"

# --- Boost.Program_options -------------------------------------------------------------------
# Through Boost's own build, b2, which installs the headers, the static library and Boost's CMake
# package files. Debian's source leaves out the engine's generated grammar, so the engine is the
# b2 of libboost1.74-tools-dev; the build system it runs is the one of the pinned source.
log "boost program_options"
component_begin boost1.74
printf 'using gcc : : %s : <archiver>%s <ranlib>%s ;\n' "$CXX" "$AR" "$RANLIB" >"$WORK/user-config.jam"
COMMANDS+=("echo '$(cat "$WORK/user-config.jam")' > <work>/user-config.jam")
# b2 has no DESTDIR: it installs into the staging folder, and the package files, which find
# everything relative to themselves, name the install prefix as DESTDIR would have left it.
# The optimisation is ours (b2's release variant would add -O3), after b2's -O0.
run env -C "$WORK/src/boost1.74" b2 -q -d+2 --ignore-site-config --user-config="$WORK/user-config.jam" \
  --build-dir="$WORK/build/boost" --prefix="$DEST" --layout=system --with-program_options \
  toolset=gcc target-os="$SYSTEM" address-model="$ADDRESS_MODEL" variant=release \
  optimization=off link=static runtime-link=shared threading=multi cxxstd=17 \
  cxxflags="$OPTIMIZE $CFLAGS_ALL" install
mapfile -t boost_packages < <(grep -rlF "$DEST" "$DEST/lib/cmake")
run sed -i "s#$DEST#$INSTALL_PREFIX#g" "${boost_packages[@]}"
component_end boost1.74 "$BOOST_VER"

# --- publish -----------------------------------------------------------------------------------
# The format is the one that scripts/release/dependency_record.py reads.
jq -n --arg target "$TARGET" --arg prefix "$INSTALL_PREFIX" --arg compiler "$CXX" --arg package "$COMPILER_PACKAGE" \
  --arg version "$COMPILER_VER" --arg flags "$(recorded "${CFLAGS_LIST[@]}")" \
  '{format: 1, target: $target, install_prefix: $prefix, toolchain: {compiler: $compiler, compiler_package: $package,
    compiler_version: $version, cflags: $flags, cxxflags: $flags}, components: [inputs]}' "$WORK/components" \
  >"$META/components.json" || die "recording the dependency prefix failed"
# The build log stays beside the prefix: it names the temporary folders.
gzip -9nc "$LOG" >"$STAGING/build.log.gz"
printf 'target=%s key=%s\n%s\n' "$TARGET" "$KEY" "$VERSIONS" >"$DEST/.complete"
# A prefix without its stamp (left by hand or by an older script) is rebuilt.
rm -rf "$PREFIX"
mv -f "$STAGING/build.log.gz" "$CACHE/$TARGET-$KEY.build.log.gz"
mv -T "$DEST" "$PREFIX"
log "done in $((SECONDS - start)) s: $PREFIX"
echo "$PREFIX" >&3
