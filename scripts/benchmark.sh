#!/usr/bin/env bash

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Times `enrolment-reader --list card` against the reader simulator, on Linux and under Wine, beside
# the floors that docs/development.md ("Benchmark") describes; RUNS (default 300) sets hyperfine's
# runs, TURNS (default 100) the rounds of each Windows pair taken in turns. A measurement, not a
# test: the goals are in docs/development.md, the results in docs/measurements.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/lib/wine.sh"
. "$root/scripts/lib/targets.sh"
"$root/scripts/install-deps.sh" --windows >&2
cmake --preset default >/dev/null
cmake --build --preset default --target enrolment-reader >/dev/null
"$root/scripts/build-linux-release.sh" >/dev/null
"$root/scripts/build-windows.sh" >/dev/null

work=$(mktemp -d)
trap 'wine_prefix_stop; rm -rf "$work"' EXIT
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/default/CMakeCache.txt)
printf '#include <iostream>\nint main() { std::cout << "{}" << std::endl; }\n' > "$work/hello.cpp"
"$compiler" -O2 -o "$work/hello" "$work/hello.cpp"

tool=build/default/app/enrolment-reader

# The Windows pairs: the floor binds the SDKs through the build's own import libraries and
# calls them never; the executable is measured as shipped.
cat > "$work/floor.cpp" <<'CPP'
#include <iostream>
extern "C" int __stdcall USB_SDK_Init(void);
extern "C" int __stdcall fpm_open(void);
int main(int argc, char**) {
  if (argc < 0) {
    USB_SDK_Init();
    fpm_open();
  }
  std::cout << "{\"devices\":[]}\n" << std::endl;
}
CPP
wine_prefix_start "$work/wine"
windows_commands=() windows_turns=() simulator_paths=()
for target in $(target_names_of windows); do
  arch=$(target_arch "$target") triple=$(target_triple "$target")
  build=build/$target
  "$triple-g++-posix" -O2 -static -mwindows -o "$work/floor-$arch.exe" "$work/floor.cpp" \
    "$build/implib/libHCUsbSDK.a" "$build/implib/libFPModule_SDK.a"
  cmake --install "$build" --strip --component tool --prefix "$work/$arch" >/dev/null
  mv "$work/$arch/bin/enrolment-reader.exe" "$work/enrolment-reader-$arch.exe"
  loader=$(wine_loader "$arch")
  windows_commands+=(--command-name "windows $arch floor" "$loader $work/floor-$arch.exe"
                     --command-name "windows $arch list card" "$loader $work/enrolment-reader-$arch.exe --list card")
  windows_turns+=("$arch" "$loader $work/floor-$arch.exe" "$loader $work/enrolment-reader-$arch.exe --list card")
  # Every Windows build's simulators: each target's loader takes only DLLs of its own machine type.
  wine_simulator_path "$build"
  simulator_paths+=("$WINEPATH")
done
WINEPATH=$(IFS=';' && echo "${simulator_paths[*]}")
export WINEPATH
release=build/linux-release/app/enrolment-reader
# The release binary finds the simulator the system's way; the development build, which has
# its own search path, then loads the same libraries.
export LD_LIBRARY_PATH="$root/build/linux-release/simulator/card:$root/build/linux-release/simulator/fingerprint"
# Standard output goes into a pipe, as into the launching program. (Into /dev/null, a character
# device, the Windows C runtime would not buffer it and would write it byte by byte.)
env -u ENROLMENT_READER_SIM_SCENARIO -u ENROLMENT_READER_SIM_TRACE \
  hyperfine --shell=none --output=pipe --ignore-failure --warmup 20 --runs "${RUNS:-300}" --export-json "$work/times.json" \
    --command-name hello "$work/hello" \
    --command-name "list card" "$tool --list card" \
    --command-name "no command" "$tool" \
    --command-name "release list card" "$release --list card" \
    --command-name "release no command" "$release" \
    "${windows_commands[@]}"

# hyperfine runs one command all its runs before the next, so a change of the machine's load
# during the run moves one side of a pair; rounds taken in turns (floor, executable, floor, ...)
# share every change of load alike. The imports are read as the release reads them
# (scripts/release/vendor_imports.py).
/usr/bin/python3 - "$work/times.json" "${TURNS:-100}" "$root/scripts/release" "${windows_turns[@]}" <<'PY'
import json, os, shlex, statistics, subprocess, sys, time
sys.path.insert(0, sys.argv[3])
from vendor_imports import imported_libraries
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rounds, items = int(sys.argv[2]), sys.argv[4:]
# Each Windows target's floor and executable, as commands.
pairs = {items[i]: [shlex.split(command) for command in items[i + 1:i + 3]] for i in range(0, len(items), 3)}
median = lambda name: results[name]["median"] * 1000
print()
for name in results:
    print(f"median {name:<18} {median(name):7.3f} ms")
for build in ("", "release "):
    print(f"{build or 'development '}build:")
    print(f"  ratio of medians, {build}list card / hello: {median(build + 'list card') / median('hello'):.2f}")
    print(f"  loading and starting the tool (no command - hello): {median(build + 'no command') - median('hello'):.3f} ms")
    print(f"  the command with the SDK (list card - no command): {median(build + 'list card') - median(build + 'no command'):.3f} ms")
for arch in pairs:
    pair = f"windows {arch} "
    print(f"Windows {arch} under Wine: ratio of medians, list card / floor: "
          f"{median(pair + 'list card') / median(pair + 'floor'):.2f}")
for arch, pair in pairs.items():
    times = [[], []]
    for _ in range(rounds):
        for command, taken in zip(pair, times):
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            taken.append(time.perf_counter() - start)
    floor, tool = (statistics.median(taken) * 1000 for taken in times)
    print(f"Windows {arch} under Wine, {rounds} rounds taken in turns: ratio of medians, "
          f"list card / floor: {tool / floor:.2f} ({tool:.1f} ms against {floor:.1f} ms)")
for arch, (_, (_, exe, *_)) in pairs.items():  # the executable: the second word of its command
    print(f"\nWindows {arch} executable as shipped: {os.path.getsize(exe)} bytes; load-time imports:",
          *imported_libraries(exe))
PY

for binary in "$tool" "$release"; do
  echo
  echo "dynamic loader statistics of one --list card of $binary:"
  LD_DEBUG=statistics "$binary" --list card 2>&1 >/dev/null | sed -n 's/^ *[0-9]*: *//p' | head -n 12
  echo "libraries loaded: $(LD_DEBUG=libs "$binary" --list card 2>&1 >/dev/null | grep -c 'calling init:')"
done
