#!/bin/sh
# Runs a test of the screens test program under a real X server (Xvfb) of
# its own, as ctest runs each of them side by side (see CMakeLists.txt):
#   screenshots_under_x.sh TEST_BINARY [ARGUMENTS...]
# From the environment: WELD_X_SCREEN, the screen's size (1280x800 if not
# given); LANG, the locale; WELD_SCREENSHOTS, the folder that keeps the
# screens' pictures. Listing the tests needs no X server. Exits 77
# (skipped) where Xvfb is not installed.
set -eu
binary=$1
shift
for argument in "$@"; do
  if [ "$argument" = --gtest_list_tests ]; then
    QT_QPA_PLATFORM=offscreen exec "$binary" "$@"
  fi
done
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: xvfb-run and Xvfb are not installed (Debian package xvfb); no screenshots taken"
  exit 77
fi
echo "== ${LANG:-C} on ${WELD_X_SCREEN:-1280x800}: ${WELD_SCREENSHOTS:-no pictures kept}"
exec "$(dirname "$0")/real_window_under_x.sh" "$binary" "$@"
