#!/usr/bin/env bash
# Builds everything and runs every test through ctest.
#
#   scripts/test.sh              the normal build in ./build (or $WELD_BUILD_DIR)
#   scripts/test.sh --sanitize   a build with AddressSanitizer and
#                                UndefinedBehaviorSanitizer in ./build-sanitize
#                                (or $WELD_SANITIZE_BUILD_DIR), then the tests
#                                of platform/, src/weld and src/weld_agent,
#                                and the fuzz harnesses' short runs
#
# The sanitized run leaves out the tools' tests (not their fuzz targets) and
# the widget screenshots, and builds at -O1 with line tables only: CI runs
# both on a two-core machine within its time budget.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sanitize=0
for argument in "$@"; do
  case "$argument" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
  esac
done

export QT_QPA_PLATFORM=offscreen

if [[ $sanitize == 0 ]]; then
  build=${WELD_BUILD_DIR:-$root/build}
  bash "$root/scripts/build.sh"
  # Layout is told, not enforced: a change that is not laid out as
  # .clang-format says is listed here and still tested.
  bash "$root/scripts/check-format.sh" || true
  cd "$build"
  ctest --output-on-failure --parallel "$(nproc)" --timeout 300
  exit 0
fi

build=${WELD_SANITIZE_BUILD_DIR:-$root/build-sanitize}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DWELD_SANITIZE=ON -DWELD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

suppressions="$root/scripts/sanitizers"
# Any finding fails the test that made it. Children started by the tests
# (weld_agent, the simulated controller, the pendant) are sanitized too and
# report into the same output.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$suppressions/ubsan.supp:print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --label-regex '^(platform|weld|weld_agent|fuzz)$' --exclude-regex '^Screenshots\.'

