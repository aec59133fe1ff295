#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Checks each Windows Installer package of a release, DIST_DIR/enrolment-reader-VERSION-windows-ARCH.msi,
# beside that target's tool and simulator ZIPs: its tables and summary (codes, version, platform,
# the executable versioned, nothing installed but its files and the one registry value that
# remembers its folder), and under Wine, in a fresh prefix per package, a silent install of
# exactly the ZIP's tree, the installed tool running with the simulator beside it, the same
# version from another commit staying one product, a newer version replacing it, an older one
# refused, and an uninstall that leaves nothing behind; then the same into a folder given as
# INSTALLDIR (a path with spaces), upgraded there, and removed by its ProductCode alone.
# Usage: msi_test.sh DIST_DIR
# The prefixes are copies of one made for the first package (or of the one kept in
# ENROLMENT_READER_WINE_PREFIX_TEMPLATE, as for the Wine suites).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
release=$root/scripts/release
dist=$(cd "${1:?usage: msi_test.sh DIST_DIR}" && pwd -P)
. "$root/tests/scripts/lib/checks.sh"
. "$root/scripts/lib/wine.sh"
export PYTHONDONTWRITEBYTECODE=1

for tool in msiinfo msiextract wixl faketime wine wineserver; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (Debian's msitools, wixl, faketime and wine): skipped"
    exit 77
  fi
done
shopt -s nullglob
packages=("$dist"/enrolment-reader-*-windows-*.msi)
shopt -u nullglob
if [ ${#packages[@]} = 0 ]; then
  echo "FAIL no enrolment-reader-*-windows-*.msi in $dist"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/enrolment-reader-msi-test.XXXXXX")
cleanup() {
  wine_prefix_stop
  rm -rf "$work"
}
trap cleanup EXIT
template=${ENROLMENT_READER_WINE_PREFIX_TEMPLATE:-$work/wine-prefix}
# Windows Installer and reg.exe of the 64-bit prefix, which installs packages of both targets.
wine64=$(wine_loader x86_64)
manufacturer="The enrolment-reader authors"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# What `enrolment-reader --list card` prints with the simulator, before its two line ends.
card_listing='{"devices":[{"description":"Simulated card reader","id":"1-SIM0001","type":"card",'
card_listing+='"vendor":"Simulator (no real reader)"}]}'

# The rows of TABLE in the package, tab-separated; none when it has no such table.
rows() {  # msi table
  if msiinfo tables "$1" | tr -d '\r' | grep -x "$2" >/dev/null; then
    msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
  fi
}

property() {  # msi name
  rows "$1" Property | awk -F '\t' -v name="$2" '$1 == name {print $2}'
}

summary() {  # msi field
  msiinfo suminfo "$1" | tr -d '\r' | sed -n "s/^$2: //p"
}

# The files below a folder, one relative path a line, sorted.
tree() {  # folder
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# The files of the first folder that differ from those at the same paths in the second.
differing() {  # folder other-folder [path...]
  local folder=$1 other=$2 path
  shift 2
  for path in "$@"; do cmp -s "$folder/$path" "$other/$path" || echo "$path"; done
}

# "PRODUCT-CODE DISPLAY-VERSION" of each product of this project that Windows Installer lists
# as installed in the registry VIEW (/reg:32 or /reg:64).
installed_products() {  # view
  { "$wine64" reg query "$uninstall_key" /s "$1" 2>/dev/null || true; } | tr -d '\r' |
    awk -F '    ' -v publisher="$manufacturer" '
      /^HKEY/ { key = $0; sub(/.*\\/, "", key); next }
      $2 == "Publisher" && $4 == publisher { ours[key] = 1 }
      $2 == "DisplayVersion" { version[key] = $4 }
      END { for (key in ours) print key, version[key] }' | LC_ALL=C sort
}

# The installed tool's listing of the card readers: its standard output through a pipe, and its
# exit status.
list_cards() {  # loader exe
  "$1" "$2" --list card 2>/dev/null | cat
  return "${PIPESTATUS[0]}"
}

# The codes of the package of arch, version and commit that packs the files below the folder.
codes() {  # arch version commit folder: upgrade code, product code, package code
  /usr/bin/python3 - "$release" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import make_msi
arch, version, commit, folder = sys.argv[2:]
digest = make_msi.content_digest(folder, make_msi.list_files(folder))
print(make_msi.TARGETS[arch].upgrade_code, make_msi.product_code(arch, version),
      make_msi.package_code(arch, version, commit, digest), sep="\n")
EOF
}

# The package of arch, version and commit of the files below the folder, as the release builds it.
build_msi() {  # folder output arch version commit source-date-epoch
  /usr/bin/python3 - "$release" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from make_msi import write_msi
write_msi(*sys.argv[2:7], int(sys.argv[7]))
EOF
}

# The folder that the package's registry value names, in the registry VIEW; nothing without it.
remembered_folder() {  # view
  { "$wine64" reg query 'HKLM\Software\enrolment-reader' /v InstallDir "$1" 2>/dev/null || true; } | tr -d '\r' |
    awk -F '    ' '$2 == "InstallDir" {print $4}'
}

# The Unix path of a folder on the prefix's drive C:.
unix_folder() {  # windows-folder
  echo "$WINEPREFIX/drive_c/$(sed 's|^C:\\||; s|\\|/|g' <<<"$1")"
}

# The tool installed in the Windows folder, run with the simulator libraries put beside it: its
# exit status and its listing, byte for byte.
check_installed_tool() {  # label arch windows-folder
  local at=$1 arch=$2 windows=$3 folder status=0
  folder=$(unix_folder "$windows")
  : >"$here/listed"
  if cp "$here/simulator/HCUsbSDK.dll" "$here/simulator/FPModule_SDK.dll" "$folder/bin/" 2>/dev/null; then
    list_cards "$(wine_loader "$arch")" "$windows\\bin\\enrolment-reader.exe" >"$here/listed" || status=$?
  else
    status="not run: no installed bin folder"
  fi
  check "$at the tool's exit status" "$status" 0
  printf '%s\r\n\r\n' "$card_listing" >"$here/listing"
  check "$at the tool's listing, byte for byte" "$(od -An -c "$here/listed")" "$(od -An -c "$here/listing")"
  rm -f "$folder/bin/HCUsbSDK.dll" "$folder/bin/FPModule_SDK.dll"
}

check_package() {  # msi
  local msi=$1 name version arch zip simulator
  name=$(basename "$msi" .msi)
  version=${name#enrolment-reader-} && version=${version%-windows-*}
  arch=${name##*-windows-}
  zip=$dist/$name.zip simulator=$dist/enrolment-reader-simulator-$version-windows-$arch.zip
  local at="$name.msi:"
  case "$arch" in
    i686 | x86_64) ;;
    *) check_failed "$at a target of the release" "unknown target: windows-$arch"; return ;;
  esac
  if [ ! -f "$zip" ] || [ ! -f "$simulator" ]; then
    check_failed "$at the target's ZIPs are beside it" "missing: $zip or $simulator"
    return
  fi
  local start
  start=$(date +%s%N)
  local here=$work/$arch
  mkdir -p "$here/zip" "$here/msi"
  unzip -q "$zip" -d "$here/zip"
  unzip -q "$simulator" 'simulator/*.dll' -d "$here"
  # msiextract names the 32-bit Program Files folder and not the 64-bit one.
  local content
  content=$(msiextract -C "$here/msi" "$msi" >/dev/null && find "$here/msi" -maxdepth 2 -type d -name enrolment-reader)
  if [ ! -f "$content/BUILD-ENVIRONMENT.txt" ]; then
    check_failed "$at msiextract gives its enrolment-reader folder" "found: ${content:-nothing}"
    return
  fi
  local commit source_date_epoch
  commit=$(sed -n 's/^commit //p' "$content/BUILD-ENVIRONMENT.txt")
  source_date_epoch=$(sed -n 's/^SOURCE_DATE_EPOCH //p' "$content/BUILD-ENVIRONMENT.txt")

  # The tables and the summary.
  local want upgrade_code product_code package_code
  mapfile -t want < <(codes "$arch" "$version" "$commit" "$content")
  upgrade_code=${want[0]} product_code=${want[1]} package_code=${want[2]}
  local product_name=enrolment-reader platform=Intel program_files=ProgramFilesFolder bits=0 view=/reg:32
  local windows_folder='C:\Program Files (x86)'
  if [ "$arch" = x86_64 ]; then
    product_name="enrolment-reader (64-bit)" platform=x64 program_files=ProgramFiles64Folder bits=256 view=/reg:64
    windows_folder='C:\Program Files'
  fi
  check "$at UpgradeCode, fixed for the target" "$(property "$msi" UpgradeCode)" "$upgrade_code"
  check "$at ProductCode, of target and version" "$(property "$msi" ProductCode)" "$product_code"
  check "$at ProductVersion" "$(property "$msi" ProductVersion)" "$version"
  check "$at ProductName" "$(property "$msi" ProductName)" "$product_name"
  check "$at Manufacturer" "$(property "$msi" Manufacturer)" "$manufacturer"
  check "$at installed for the whole machine" "$(property "$msi" ALLUSERS)" 1
  check "$at package code, of target, version, commit and the files it packs" \
    "$(summary "$msi" 'Revision number (UUID)')" "$package_code"
  check "$at platform and language" "$(summary "$msi" Template)" "$platform;1033"
  check "$at the summary names the commit" "$(summary "$msi" Comments)" "enrolment-reader $version, commit $commit"
  check "$at installs into $program_files\\enrolment-reader" \
    "$(rows "$msi" Directory | awk -F '\t' '$1 == "INSTALLDIR" {print $2 "\\" $3}')" "$program_files\\enrolment-reader"
  check "$at every component is of the target's bitness" \
    "$(rows "$msi" Component | awk -F '\t' '{print int($4 / 256) % 2 * 256}' | sort -u)" "$bits"
  check "$at one file a component, each its key path" \
    "$(rows "$msi" Component | awk -F '\t' '$1 != "InstalledFolder" {print $1, $6}' | sort)" \
    "$(rows "$msi" File | awk -F '\t' '{print $2, $1}' | sort)"
  check "$at a downgrade is refused with a message" "$(rows "$msi" LaunchCondition)" \
    "NOT WIX_DOWNGRADE_DETECTED	A newer version of $product_name is already installed."
  check "$at one registry value, the folder, in a component of its own" \
    "$(rows "$msi" Registry | cut -f 2-)" '2	Software\enrolment-reader	InstallDir	[INSTALLDIR]	InstalledFolder'
  check "$at INSTALLDIR is read back from it" \
    "$(rows "$msi" AppSearch) | $(rows "$msi" RegLocator | cut -f 2-)" \
    "INSTALLDIR	InstalledFolder | 2	Software\enrolment-reader	InstallDir	$((2 + bits / 16))"
  check "$at INSTALLDIR passes to the elevated install" "$(property "$msi" SecureCustomProperties)" \
    "INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED"
  local table
  for table in Shortcut ServiceInstall ServiceControl Environment CustomAction; do
    check "$at writes nothing through $table" "$(rows "$msi" "$table")" ""
  done
  check "$at the executable carries its file version, the other files none" \
    "$(rows "$msi" File | awk -F '\t' '$5 != "" {print $3, $5}')" "enrolment-reader.exe $version.0"
  check "$at a hash for each unversioned file, none for the executable" \
    "$(rows "$msi" MsiFileHash | cut -f 1 | sort)" "$(rows "$msi" File | awk -F '\t' '$5 == "" {print $1}' | sort)"
  local files
  files=$(tree "$content")
  local -a paths
  mapfile -t paths <<<"$files"
  # The ZIP's tree and files; the SPDX document, the notices and the build environment are the
  # package's own, since they name it.
  local sbom='s|[^/]*\.spdx\.json$|(SPDX document)|'
  check "$at the ZIP's tree" "$(sed "$sbom" <<<"$files")" "$(tree "$here/zip" | sed "$sbom")"
  check "$at the ZIP's files" "$(differing "$content" "$here/zip" "${paths[@]}" \
    | grep -vE '\.spdx\.json$|^(THIRD-PARTY-NOTICES|BUILD-ENVIRONMENT)\.txt$' || true)" ""

  # Under Wine: install, run, upgrade, downgrade, uninstall.
  wine_prefix_start "$here/prefix" "$template"
  # Wine's services start with the first program and keep its output open: never with a check's.
  "$wine64" cmd /c exit </dev/null >/dev/null 2>&1
  local folder
  folder=$(unix_folder "$windows_folder\\enrolment-reader")
  check_run "$at a silent install" 0 "$wine64" msiexec /i "$msi" /qn
  check "$at installed: exactly its tree" "$(tree "$folder" 2>&1)" "$files"
  check "$at installed: each file its own" "$(differing "$folder" "$content" "${paths[@]}")" ""
  check "$at installed: listed once" "$(installed_products "$view")" "$product_code $version"
  check "$at installed: its folder remembered" "$(remembered_folder "$view")" "$windows_folder\\enrolment-reader\\"
  check_installed_tool "$at installed:" "$arch" "$windows_folder\\enrolment-reader"

  # The same version from another commit is the same product: Windows refuses it (1638) while
  # this one is installed, Wine makes a maintenance install of it; neither a second entry.
  local other=$here/other-commit.msi
  check_run "$at $version of another commit builds from its content" 0 \
    build_msi "$content" "$other" "$arch" "$version" "other-$commit" "$source_date_epoch"
  check "$at another commit: the same ProductCode" "$(property "$other" ProductCode)" "$product_code"
  check "$at another commit: another package code" "$(summary "$other" 'Revision number (UUID)')" \
    "$(codes "$arch" "$version" "other-$commit" "$content" | sed -n 3p)"
  "$wine64" msiexec /i "$other" /qn >/dev/null 2>&1 || true
  check "$at another commit: still listed once" "$(installed_products "$view")" "$product_code $version"
  check "$at another commit: the same tree" "$(tree "$folder" 2>&1)" "$files"

  # The same package one build number higher.
  local newer_version newer newer_code
  newer_version=${version%.*}.$((${version##*.} + 1))
  newer=$here/enrolment-reader-$newer_version-windows-$arch.msi
  check_run "$at $newer_version builds from its content" 0 \
    build_msi "$content" "$newer" "$arch" "$newer_version" "$commit" "$source_date_epoch"
  newer_code=$(codes "$arch" "$newer_version" "$commit" "$content" | sed -n 2p)
  check_run "$at $newer_version installs over it" 0 "$wine64" msiexec /i "$newer" /qn
  check "$at upgraded: only $newer_version is installed" "$(installed_products "$view")" "$newer_code $newer_version"
  check "$at upgraded: the same tree" "$(tree "$folder" 2>&1)" "$files"
  check_run "$at $version is refused over $newer_version" fail "$wine64" msiexec /i "$msi" /qn
  check "$at refused: $newer_version stays" "$(installed_products "$view")" "$newer_code $newer_version"
  check_run "$at a silent uninstall" 0 "$wine64" msiexec /x "$newer" /qn
  check "$at uninstalled: its folder is gone" "$(if [ -e "$folder" ]; then tree "$folder"; fi)" ""
  check "$at uninstalled: nothing listed" "$(installed_products "$view")" ""
  check "$at uninstalled: no folder remembered" "$(remembered_folder "$view")" ""

  # Into a folder of the administrator's choice, upgraded there, removed by the ProductCode with
  # no package at hand.
  local chosen='C:\Some Folder\er' copy=$here/copy chosen_folder
  chosen_folder=$(unix_folder "$chosen")
  mkdir -p "$copy"
  cp "$msi" "$newer" "$copy/"
  check_run "$at a silent install into INSTALLDIR" 0 "$wine64" msiexec /i "$copy/$name.msi" /qn "INSTALLDIR=$chosen"
  check "$at into INSTALLDIR: exactly its tree" "$(tree "$chosen_folder" 2>&1)" "$files"
  check "$at into INSTALLDIR: nothing in Program Files" "$(if [ -e "$folder" ]; then tree "$folder"; fi)" ""
  check "$at into INSTALLDIR: its folder remembered" "$(remembered_folder "$view")" "$chosen\\"
  check_installed_tool "$at into INSTALLDIR:" "$arch" "$chosen"
  check_run "$at into INSTALLDIR: $newer_version installs over it" 0 \
    "$wine64" msiexec /i "$copy/$(basename "$newer")" /qn
  check "$at into INSTALLDIR: upgraded in that folder" "$(tree "$chosen_folder" 2>&1)" "$files"
  check "$at into INSTALLDIR: upgraded, nothing in Program Files" "$(if [ -e "$folder" ]; then tree "$folder"; fi)" ""
  check "$at into INSTALLDIR: upgraded, only $newer_version listed" "$(installed_products "$view")" \
    "$newer_code $newer_version"
  rm -rf "$copy"
  check_run "$at removed by its ProductCode alone" 0 "$wine64" msiexec /x "$newer_code" /qn
  check "$at removed: its folder is gone" "$(if [ -e "$chosen_folder" ]; then tree "$chosen_folder"; fi)" ""
  check "$at removed: nothing listed" "$(installed_products "$view")" ""
  check "$at removed: no folder remembered" "$(remembered_folder "$view")" ""
  wine_prefix_stop
  unset WINEPREFIX
  echo "$name.msi checked in $(( ($(date +%s%N) - start) / 1000000 )) ms"
}

for msi in "${packages[@]}"; do check_package "$msi"; done
checks_done
