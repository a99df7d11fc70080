#!/bin/sh
# Runs the screens test under a real X server (Xvfb), in English and with
# the Chinese locale: on a 1280x800 screen, keeping every screen's picture
# in OUT/en and OUT/zh, and on a 1024x768 screen the window opened on it
# and its screens at that size, in OUT/1024x768/en and OUT/1024x768/zh.
# Exits 77 (skipped) where Xvfb is not installed.
#   screenshots_under_x.sh TEST_BINARY OUT
set -eu
binary=$1
out=$2
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: xvfb-run and Xvfb are not installed (Debian package xvfb); no screenshots taken"
  exit 77
fi
small='PendantScreensFitOnASmallScreen.*'
status=0
# run LANGUAGE SCREEN FOLDER FILTER
run() {
  case $1 in
    en) locale=C.UTF-8 ;;
    zh) locale=zh_CN.UTF-8 ;;
  esac
  rm -rf "$3"
  mkdir -p "$3"
  echo "== $1 on $2: $3"
  LANG=$locale LC_ALL= QT_QPA_PLATFORM=xcb WELD_SCREENSHOTS="$3" \
    xvfb-run --auto-servernum --server-args="-screen 0 ${2}x24 -nolisten tcp" "$binary" \
    --gtest_filter="$4" || status=1
}
for language in en zh; do
  run $language 1280x800 "$out/$language" "-$small"
  run $language 1024x768 "$out/1024x768/$language" "$small:PendantWindowOnItsScreen.*"
done
exit $status
