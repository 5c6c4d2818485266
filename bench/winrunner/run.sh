#!/usr/bin/env bash
# Builds and runs the Windows host's benchmarks under Wine in a virtual screen.
# usage: bench/winrunner/run.sh [build folder, default build/windows-x86_64]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/windows-x86_64}"
cmake "$build" -DKIV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target winrunner_call_bench winrunner_startup_bench \
  winrunner_splash_bench
export KIV_WINE_TIMEOUT=900
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  '$build/wine-run' '$build/bench/winrunner/winrunner_call_bench.exe' &&
  '$build/wine-run' '$build/bench/winrunner/winrunner_startup_bench.exe' &&
  '$build/wine-run' '$build/bench/winrunner/winrunner_splash_bench.exe'"
