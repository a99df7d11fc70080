#!/bin/sh
# Runs the screens test under a real X server (Xvfb) at 1280x800, once in
# English and once with the Chinese locale, keeping every screen's picture
# in OUT/en and OUT/zh, and the window's opening on a 1024x768 screen in
# OUT/small. Exits 77 (skipped) where Xvfb is not installed.
#   screenshots_under_x.sh TEST_BINARY OUT
set -eu
binary=$1
out=$2
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: xvfb-run and Xvfb are not installed (Debian package xvfb); no screenshots taken"
  exit 77
fi
status=0
for language in en zh; do
  case $language in
    en) locale=C.UTF-8 ;;
    zh) locale=zh_CN.UTF-8 ;;
  esac
  rm -rf "$out/$language"
  mkdir -p "$out/$language"
  echo "== $language: $out/$language"
  LANG=$locale LC_ALL= QT_QPA_PLATFORM=xcb WELD_SCREENSHOTS="$out/$language" \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" "$binary" || status=1
done
# A screen smaller than the pendant's: the window opens within it.
rm -rf "$out/small"
mkdir -p "$out/small"
echo "== 1024x768: $out/small"
LANG=C.UTF-8 LC_ALL= QT_QPA_PLATFORM=xcb WELD_SCREENSHOTS="$out/small" \
  xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" "$binary" \
  --gtest_filter='PendantWindowOnItsScreen.*' || status=1
exit $status
