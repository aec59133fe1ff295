#!/usr/bin/env bash
# Builds the static Windows dependencies (jsoncpp, Boost.Program_options, QtCore) for one
# mingw-w64 target from Debian's source packages, into a cached prefix outside the source tree:
#
#   prefix=$(scripts/build-windows-deps.sh i686-w64-mingw32 | tail -n1)
#
# The prefix path is the last line of standard output; progress goes to standard error.
# A prefix is keyed by the target, the source package versions, the compiler and host Qt
# versions and the contents of this script and of the toolchain files, so a change of any of
# them builds a new one; an existing complete prefix is reused without any work.
# Cache root: $ENROLMENT_READER_DEPS_CACHE, else ${XDG_CACHE_HOME:-$HOME/.cache}/enrolment-reader/windows-deps.
# Needs scripts/install-windows-toolchain.sh to have run (compilers, host Qt, deb-src entry).
#
# A consumer configures with:
#   cmake -DCMAKE_TOOLCHAIN_FILE=<repo>/cmake/toolchains/<TARGET>.cmake -DCMAKE_PREFIX_PATH=<prefix>
# and then find_package(jsoncpp CONFIG), find_package(Boost 1.74 COMPONENTS program_options),
# find_package(Qt6 COMPONENTS Core). The cross-built Qt needs the host Qt (moc, rcc, ...): it
# remembers QT_HOST_PATH=/usr and QT_HOST_PATH_CMAKE_DIR=/usr/lib/<multiarch>/cmake from this
# build and uses them when the consumer passes neither (passing -DQT_HOST_PATH=/usr is harmless).
# jsoncpp's targets: jsoncpp_static, and JsonCpp::JsonCpp (as with Debian's shared libjsoncpp-dev).
set -euo pipefail

# Keep standard output for the prefix path alone.
exec 3>&1 1>&2

die() { echo "build-windows-deps: ERROR: $*" >&2; exit 1; }
log() { echo "build-windows-deps: $*" >&2; }

[ $# -eq 1 ] || die "usage: $0 i686-w64-mingw32|x86_64-w64-mingw32"
TARGET=$1
case "$TARGET" in
  i686-w64-mingw32|x86_64-w64-mingw32) ;;
  *) die "unknown target '$TARGET' (expected i686-w64-mingw32 or x86_64-w64-mingw32)" ;;
esac

SCRIPT=$(readlink -f "${BASH_SOURCE[0]}")
REPO=$(cd "$(dirname "$SCRIPT")/.." && pwd -P)
TOOLCHAIN=$REPO/cmake/toolchains/$TARGET.cmake
TOOLCHAIN_COMMON=$REPO/cmake/toolchains/mingw-common.cmake
[ -f "$TOOLCHAIN" ] || die "toolchain file $TOOLCHAIN not found"

CXX=$TARGET-g++-posix
AR=$TARGET-ar
command -v "$CXX" >/dev/null || die "$CXX not found: run scripts/install-windows-toolchain.sh"

HOST_MULTIARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
QT_HOST_PATH=/usr
QT_HOST_PATH_CMAKE_DIR=/usr/lib/$HOST_MULTIARCH/cmake
[ -f "$QT_HOST_PATH_CMAKE_DIR/Qt6CoreTools/Qt6CoreToolsConfig.cmake" ] \
  || die "host Qt tools not found in $QT_HOST_PATH_CMAKE_DIR: run scripts/install-windows-toolchain.sh"

# Highest version of a source package that apt knows (what `apt-get source` would take).
src_version() {
  local v best=""
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  [ -n "$best" ] || die "source package '$1' unknown to apt: run scripts/install-windows-toolchain.sh (it adds the deb-src entry)"
  echo "$best"
}

pkg_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }

JSONCPP_VER=$(src_version libjsoncpp)
BOOST_VER=$(src_version boost1.74)
QT_VER=$(src_version qt6-base)
case "$QT_VER" in 6.4.2*) ;; *) die "qt6-base source is $QT_VER, expected 6.4.2" ;; esac
HOST_QT_VER=$(pkg_version qt6-base-dev)
[ "${HOST_QT_VER%%+*}" = "${QT_VER%%+*}" ] \
  || die "host Qt ($HOST_QT_VER) and qt6-base source ($QT_VER) differ: Qt needs matching host tools"
case "$TARGET" in
  i686-*) COMPILER_VER=$(pkg_version g++-mingw-w64-i686-posix) ;;
  *) COMPILER_VER=$(pkg_version g++-mingw-w64-x86-64-posix) ;;
esac

KEY=$( {
  echo "target=$TARGET"
  echo "libjsoncpp=$JSONCPP_VER boost1.74=$BOOST_VER qt6-base=$QT_VER"
  echo "compiler=$COMPILER_VER host-qt=$HOST_QT_VER"
  sha256sum "$SCRIPT" "$TOOLCHAIN" "$TOOLCHAIN_COMMON" | cut -d' ' -f1
} | sha256sum | cut -c1-12)

CACHE=${ENROLMENT_READER_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/enrolment-reader/windows-deps}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd -P)
PREFIX=$CACHE/$TARGET-$KEY
STAMP=$PREFIX/.complete

if [ -f "$STAMP" ]; then
  log "reusing $PREFIX"
  echo "$PREFIX" >&3
  exit 0
fi

# One build per key at a time; a second caller waits and then reuses the result.
exec 9>"$CACHE/.$TARGET-$KEY.lock"
flock 9
if [ -f "$STAMP" ]; then
  log "reusing $PREFIX (built meanwhile)"
  echo "$PREFIX" >&3
  exit 0
fi

JOBS=$(nproc)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-deps.XXXXXX")
# The staging dir lies in the cache so that the final rename stays on one file system.
STAGING=$(mktemp -d "$CACHE/.staging-$TARGET-$KEY.XXXXXX")
DEST=$STAGING$PREFIX   # DESTDIR layout: files keep their final absolute paths
LOG=$WORK/build.log
cleanup() {
  local rc=$?
  if [ $rc -ne 0 ] && [ -f "$LOG" ]; then
    cp -f "$LOG" "$CACHE/last-failure-$TARGET.log" 2>/dev/null || true
    echo "----- last lines of the build log (whole log: $CACHE/last-failure-$TARGET.log) -----" >&2
    tail -n 60 "$LOG" >&2 || true
  fi
  rm -rf "$WORK" "$STAGING"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

run() { "$@" >>"$LOG" 2>&1 || die "failed: $*"; }

log "building into $PREFIX ($JOBS jobs; libjsoncpp $JSONCPP_VER, boost1.74 $BOOST_VER, qt6-base $QT_VER)"
start=$SECONDS

fetch_source() {  # name version -> unpacked dir in $WORK/src/<name>
  local name=$1 version=$2
  mkdir -p "$WORK/dl"
  # apt drops privileges to _apt for downloads; let it write here.
  chmod 755 "$WORK"
  if id _apt >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then chown _apt "$WORK/dl"; fi
  (cd "$WORK/dl" && apt-get source --download-only "$name=$version") >>"$LOG" 2>&1 \
    || die "apt-get source $name=$version failed (network? deb-src entry?)"
  run dpkg-source -x "$WORK/dl/${name}_${version#*:}.dsc" "$WORK/src/$name"
}

mkdir -p "$WORK/src" "$WORK/build"
log "fetching sources"
fetch_source libjsoncpp "$JSONCPP_VER"
fetch_source boost1.74 "$BOOST_VER"
fetch_source qt6-base "$QT_VER"

GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi

# --- jsoncpp -------------------------------------------------------------------------------
log "jsoncpp"
run cmake "${GENERATOR[@]}" -S "$WORK/src/libjsoncpp" -B "$WORK/build/jsoncpp" \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
  -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_EXAMPLE=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON
run cmake --build "$WORK/build/jsoncpp" -j "$JOBS"
run env DESTDIR="$STAGING" cmake --install "$WORK/build/jsoncpp"

# --- Boost.Program_options -------------------------------------------------------------------
# Debian's boost tree is modular (libs/*/include, no merged boost/ folder), so the library is
# compiled directly and only the headers it and its public interface use are installed.
log "boost program_options"
BSRC=$WORK/src/boost1.74
BOBJ=$WORK/build/boost
mkdir -p "$BOBJ/dep"
BOOST_INC=()
for d in "$BSRC"/libs/*/include "$BSRC"/libs/numeric/*/include; do
  [ -d "$d/boost" ] && BOOST_INC+=("-I$d")
done
BOOST_CXXFLAGS=(-DBOOST_ALL_NO_LIB -O2 -std=c++17 "${BOOST_INC[@]}")
export CXX BOBJ
printf '%s\0' "$BSRC"/libs/program_options/src/*.cpp \
  | xargs -0 -P "$JOBS" -I{} sh -c 'f=$1; shift; b=$(basename "$f" .cpp);
      exec "$CXX" "$@" -MD -MF "$BOBJ/dep/$b.d" -c "$f" -o "$BOBJ/$b.o"' sh {} "${BOOST_CXXFLAGS[@]}" \
  >>"$LOG" 2>&1 || die "compiling boost program_options failed"
# Headers that code using the library pulls in beyond what its sources do, in the language
# modes a consumer may pick (some includes depend on them). -M, not -MM: many boost headers
# declare themselves system headers, and -MM then drops everything they include.
printf '#include <boost/program_options.hpp>\n#include <boost/any.hpp>\n' >"$BOBJ/probe.cpp"
for std in c++14 c++17 gnu++17 c++20 gnu++20; do
  run "$CXX" "${BOOST_CXXFLAGS[@]}" "-std=$std" -M -MF "$BOBJ/dep/probe-$std.d" "$BOBJ/probe.cpp"
done
mkdir -p "$DEST/lib" "$DEST/include"
run "$AR" rcs "$DEST/lib/libboost_program_options.a" "$BOBJ"/*.o
# Every boost header named in the dependency files, relative to its libs/.../include dir.
sed -e 's/\\$//' -e 's/^[^:]*://' "$BOBJ"/dep/*.d | tr ' ' '\n' \
  | sed -n "s#^$BSRC/libs/\\(numeric/\\)\\{0,1\\}[^/]*/include/\\(boost/.*\\)#&\t\\2#p" | sort -u -t$'\t' -k2,2 \
  | while IFS=$'\t' read -r src rel; do
      mkdir -p "$DEST/include/$(dirname "$rel")"
      cp "$src" "$DEST/include/$rel"
    done
# boost/config picks its compiler and platform headers by macro: keep all of them.
cp -r "$BSRC/libs/config/include/boost/config" "$BSRC/libs/config/include/boost/config.hpp" "$DEST/include/boost/"
[ -f "$DEST/include/boost/program_options.hpp" ] || die "boost headers were not traced"
BOOST_UPSTREAM=${BOOST_VER%%+*}
BOOST_CMAKE_DIR=$DEST/lib/cmake/Boost-$BOOST_UPSTREAM
mkdir -p "$BOOST_CMAKE_DIR"
cat >"$BOOST_CMAKE_DIR/BoostConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$BOOST_UPSTREAM")
if(PACKAGE_FIND_VERSION_RANGE)
  if((PACKAGE_FIND_VERSION_RANGE_MIN STREQUAL "INCLUDE" AND PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION_MIN)
     OR (PACKAGE_FIND_VERSION_RANGE_MAX STREQUAL "INCLUDE" AND PACKAGE_VERSION VERSION_GREATER PACKAGE_FIND_VERSION_MAX)
     OR (PACKAGE_FIND_VERSION_RANGE_MAX STREQUAL "EXCLUDE" AND PACKAGE_VERSION VERSION_GREATER_EQUAL PACKAGE_FIND_VERSION_MAX))
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
  else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
  endif()
elseif(PACKAGE_FIND_VERSION)
  # Boost promises no compatibility across minor releases: same major.minor, patch at least.
  if(PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION
     OR NOT PACKAGE_FIND_VERSION_MAJOR EQUAL 1
     OR NOT PACKAGE_FIND_VERSION_MINOR EQUAL 74)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
  else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
    if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
      set(PACKAGE_VERSION_EXACT TRUE)
    endif()
  endif()
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
if(NOT CMAKE_SIZEOF_VOID_P STREQUAL "" AND NOT CMAKE_SIZEOF_VOID_P STREQUAL "$([ "$TARGET" = i686-w64-mingw32 ] && echo 4 || echo 8)")
  set(PACKAGE_VERSION "\${PACKAGE_VERSION} ($([ "$TARGET" = i686-w64-mingw32 ] && echo 32 || echo 64)bit)")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
EOF
cat >"$BOOST_CMAKE_DIR/BoostConfig.cmake" <<'EOF'
# Boost $VERSION for $TARGET as built by scripts/build-windows-deps.sh: the headers and a static
# program_options library. Provides Boost::headers, Boost::boost and Boost::program_options.
get_filename_component(_boost_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

set(Boost_VERSION "@BOOST_UPSTREAM@")
set(Boost_VERSION_STRING "@BOOST_UPSTREAM@")
set(Boost_VERSION_MAJOR 1)
set(Boost_VERSION_MINOR 74)
set(Boost_VERSION_PATCH 0)
set(Boost_VERSION_COUNT 3)
set(Boost_VERSION_MACRO 107400)
set(Boost_LIB_VERSION 1_74)
set(Boost_INCLUDE_DIRS "${_boost_prefix}/include")
set(Boost_INCLUDE_DIR "${_boost_prefix}/include")
set(Boost_LIBRARY_DIRS "${_boost_prefix}/lib")

if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_boost_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS BOOST_ALL_NO_LIB)
endif()
if(NOT TARGET Boost::boost)
  add_library(Boost::boost INTERFACE IMPORTED)
  set_target_properties(Boost::boost PROPERTIES INTERFACE_LINK_LIBRARIES Boost::headers)
endif()
if(NOT TARGET Boost::program_options)
  add_library(Boost::program_options STATIC IMPORTED)
  set_target_properties(Boost::program_options PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "${_boost_prefix}/lib/libboost_program_options.a"
    IMPORTED_LOCATION_RELEASE "${_boost_prefix}/lib/libboost_program_options.a"
    IMPORTED_LINK_INTERFACE_LANGUAGES CXX
    INTERFACE_LINK_LIBRARIES Boost::headers
    INTERFACE_COMPILE_DEFINITIONS BOOST_ALL_NO_LIB)
endif()

set(Boost_FOUND TRUE)
set(Boost_LIBRARIES "")
list(REMOVE_ITEM Boost_FIND_COMPONENTS ALL)
foreach(_boost_comp IN LISTS Boost_FIND_COMPONENTS)
  string(TOUPPER "${_boost_comp}" _boost_upper)
  if(_boost_comp STREQUAL "program_options" OR _boost_comp STREQUAL "headers")
    set(Boost_${_boost_comp}_FOUND TRUE)
    set(Boost_${_boost_upper}_FOUND TRUE)
    if(_boost_comp STREQUAL "program_options")
      set(Boost_PROGRAM_OPTIONS_LIBRARY Boost::program_options)
      list(APPEND Boost_LIBRARIES Boost::program_options)
    endif()
  else()
    set(Boost_${_boost_comp}_FOUND FALSE)
    set(Boost_${_boost_upper}_FOUND FALSE)
    if(Boost_FIND_REQUIRED_${_boost_comp})
      set(Boost_FOUND FALSE)
      string(APPEND Boost_NOT_FOUND_MESSAGE "Boost component '${_boost_comp}' is not part of the prefix ${_boost_prefix} (only program_options is built). ")
    endif()
  endif()
endforeach()
unset(_boost_comp)
unset(_boost_upper)
unset(_boost_prefix)
EOF
sed -i -e "s/@BOOST_UPSTREAM@/$BOOST_UPSTREAM/g" -e "s/\$VERSION/$BOOST_UPSTREAM/; s/\$TARGET/$TARGET/" \
  "$BOOST_CMAKE_DIR/BoostConfig.cmake"

# --- QtCore ----------------------------------------------------------------------------------
log "qtcore (the long one)"
QT_FEATURES_OFF=(
  gui widgets network sql xml dbus testlib concurrent printsupport
  icu glib zstd pkg_config androiddeployqt
  system_pcre2 system_zlib system_doubleconversion
)
QT_ARGS=()
for f in "${QT_FEATURES_OFF[@]}"; do QT_ARGS+=("-DFEATURE_$f=OFF"); done
run cmake "${GENERATOR[@]}" -S "$WORK/src/qt6-base" -B "$WORK/build/qt" \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DQT_HOST_PATH="$QT_HOST_PATH" \
  -DQT_HOST_PATH_CMAKE_DIR="$QT_HOST_PATH_CMAKE_DIR" \
  -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  "${QT_ARGS[@]}"
run cmake --build "$WORK/build/qt" -j "$JOBS"
run env DESTDIR="$STAGING" cmake --install "$WORK/build/qt"
[ -f "$DEST/lib/cmake/Qt6Core/Qt6CoreConfig.cmake" ] || die "QtCore did not install its package files"
[ -f "$DEST/lib/libQt6Core.a" ] || die "QtCore did not install a static library"

# --- publish -----------------------------------------------------------------------------------
{
  echo "target=$TARGET key=$KEY"
  echo "libjsoncpp=$JSONCPP_VER boost1.74=$BOOST_VER qt6-base=$QT_VER"
  echo "compiler=$COMPILER_VER host-qt=$HOST_QT_VER"
  date -u +%FT%TZ
} >"$DEST/.complete.tmp"
gzip -9c "$LOG" >"$DEST/.build.log.gz"
mv "$DEST/.complete.tmp" "$DEST/.complete"
# A prefix without its stamp (left by hand or by an older script) is rebuilt.
if [ -e "$PREFIX" ]; then rm -rf "$PREFIX"; fi
mv -T "$DEST" "$PREFIX"
log "done in $((SECONDS - start)) s: $PREFIX"
echo "$PREFIX" >&3
