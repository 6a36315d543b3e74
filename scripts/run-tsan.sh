#!/usr/bin/env bash
# Builds the thread stress test with ThreadSanitizer in build-tsan and runs it for ten
# seconds: the audio thread plays while the UI thread restores, saves and recalls states,
# re-runs the set-up and resyncs the editor; then two instances with noise oscillators play on
# two audio threads while each one's UI thread loads states. The first race report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

build=build-tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_TSAN=ON -DZARN_BUILD_TESTS=ON \
  -DZARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target test_stress --parallel "$(nproc)"

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ZARN_STRESS_SECONDS=${ZARN_STRESS_SECONDS:-10} \
  "$build/tests/stress/test_stress" --gtest_brief=1
