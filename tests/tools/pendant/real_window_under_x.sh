#!/bin/sh
# Runs a window test on a real X server (Xvfb) where one is installed, and
# on the offscreen platform where it is not, saying so. The screen is
# 1280x800 unless WELD_X_SCREEN gives another size (such as 1024x768).
#   real_window_under_x.sh TEST_BINARY [ARGUMENTS...]
set -eu
if command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec xvfb-run --auto-servernum \
    --server-args="-screen 0 ${WELD_X_SCREEN:-1280x800}x24 -nolisten tcp" "$@"
fi
echo "xvfb-run and Xvfb are not installed (Debian package xvfb): the window runs on the offscreen platform"
QT_QPA_PLATFORM=offscreen exec "$@"
