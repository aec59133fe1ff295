#!/usr/bin/env bash
# Times `enrolment-reader --list card` against the reader simulator, of the development build and
# of the self-contained Linux release binary, beside a plain C++ program that only prints one
# line, built with the same compiler, in one hyperfine run, and prints the ratios of the medians
# (goal for the release binary: at most 1.5). Also times runs without a command (no SDK call)
# and shows the dynamic loader's statistics, to tell where the time goes. A measurement, not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" >&2
cmake --preset default >/dev/null
cmake --build --preset default --target enrolment-reader >/dev/null
"$root/scripts/build-linux-release.sh" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/default/CMakeCache.txt)
printf '#include <iostream>\nint main() { std::cout << "{}" << std::endl; }\n' > "$work/hello.cpp"
"$compiler" -O2 -o "$work/hello" "$work/hello.cpp"

tool=build/default/app/enrolment-reader
release=build/linux-release/app/enrolment-reader
# The release binary finds the simulator the system's way; the development build, which has
# its own search path, then loads the same libraries.
export LD_LIBRARY_PATH="$root/build/linux-release/simulator/card:$root/build/linux-release/simulator/fingerprint"
env -u ENROLMENT_READER_SIM_SCENARIO -u ENROLMENT_READER_SIM_TRACE \
  hyperfine --shell=none --ignore-failure --warmup 20 --runs "${RUNS:-300}" --export-json "$work/times.json" \
    --command-name hello "$work/hello" \
    --command-name "list card" "$tool --list card" \
    --command-name "no command" "$tool" \
    --command-name "release list card" "$release --list card" \
    --command-name "release no command" "$release"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
median = lambda name: results[name]["median"] * 1000
print()
for name in results:
    print(f"median {name:<18} {median(name):7.3f} ms")
for build in ("", "release "):
    print(f"{build or 'development '}build:")
    print(f"  ratio of medians, {build}list card / hello: {median(build + 'list card') / median('hello'):.2f}")
    print(f"  loading and starting the tool (no command - hello): {median(build + 'no command') - median('hello'):.3f} ms")
    print(f"  the command with the SDK (list card - no command): {median(build + 'list card') - median(build + 'no command'):.3f} ms")
PY

for binary in "$tool" "$release"; do
  echo
  echo "dynamic loader statistics of one --list card of $binary:"
  LD_DEBUG=statistics "$binary" --list card 2>&1 >/dev/null | sed -n 's/^ *[0-9]*: *//p' | head -n 12
  echo "libraries loaded: $(LD_DEBUG=libs "$binary" --list card 2>&1 >/dev/null | grep -c 'calling init:')"
done
