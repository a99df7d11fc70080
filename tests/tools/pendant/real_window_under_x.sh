#!/bin/sh
# Runs a window test on a real X server (Xvfb, 1280x800) where one is
# installed, and on the offscreen platform where it is not, saying so.
#   real_window_under_x.sh TEST_BINARY [ARGUMENTS...]
set -eu
if command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" "$@"
fi
echo "xvfb-run and Xvfb are not installed (Debian package xvfb): the window runs on the offscreen platform"
QT_QPA_PLATFORM=offscreen exec "$@"
