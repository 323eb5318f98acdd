#!/usr/bin/env bash
# scripts/screenshots.sh DIR: a PNG of every window of the program on the
# demo tender, as a bidder sees it at the window's default size on a
# 1366 x 768 screen, drawn offscreen (no display needed). The pictures come
# from the layout test, which opens each window and checks that it reads
# whole (tests/app/window_layout_test.cpp); the icons' sheet from the icons
# test. The README's user guide shows the main ones (docs/screenshots/).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/screenshots.sh DIR" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TENDRIX_BUILD:-$root/build}"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
if [ ! -e "$build/build.ninja" ] && [ ! -e "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target test_app test_runtime_qt >/dev/null
export QT_QPA_PLATFORM=offscreen TENDRIX_SCREENSHOTS="$out"
"$build/tests/test_app" --gtest_filter='WindowLayoutTest.*' --gtest_brief=1
"$build/tests/test_runtime_qt" --gtest_filter='Icons.*' --gtest_brief=1
ls "$out"/*.png
