#!/usr/bin/env bash
# Runs every benchmark against a release build tree: bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target register_bench modern_bench import_bench window_bench dvd_bench preview_bench
echo "== register.dat and its probe against ffmpeg and ffprobe"
"$build/bench/tools/register_bench"
echo "== today's outputs: a stream copy against re-encoding, fits to a size"
"$build/bench/tools/modern_bench"
echo "== adding 500 files"
"$build/bench/runtime/import_bench" 500
echo "== the main window: first frame and memory with 500 rows"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/window/window_bench" 500
echo "== the DVD side: listing the test disc, converting a title against HandBrakeCLI"
"$build/bench/dvd/dvd_bench"
echo "== the preview: Play to the first picture, and seeks, on X11 and on Wayland"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/preview/preview_bench"
"$(dirname "$0")/../tests/support/weston-run.sh" "$build/bench/preview/preview_bench"
