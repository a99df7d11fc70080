#!/usr/bin/env bash
# Builds everything and runs the demonstration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELD_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$build/bin/weld_demo" "$@"
