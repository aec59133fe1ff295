#!/usr/bin/env bash
# Installs what is missing, builds the Linux tool against the reader simulator and runs it with
# the given arguments, e.g.: scripts/run.sh --list card
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default --target enrolment-reader >/dev/null
exec "$root/build/default/app/enrolment-reader" "$@"
