#!/usr/bin/env bash
# Builds everything (a compiler warning fails the build) and runs every test: the unit and module
# tests (real-host scanner checks included), then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a minute each, and the thread stress test under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
# ardour brings the headless plug-in scanners the module tests run, and with jackd2, xdotool and
# imagemagick the real-host editor check (tools/hosts/ardour-editor-check.sh); locales-all the locale
# with a decimal comma the host-input tests read numbers under; dpf-source the pure-C
# statement of the VST 3 ABI the interface layer is compared with.
ensure_packages "${BUILD_PACKAGES[@]}" "${X11_TEST_PACKAGES[@]}" ardour jackd2 xdotool imagemagick \
  locales-all dpf-source

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=ON -DZARN_WERROR=ON
cmake --build build --parallel "$(nproc)"
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

scripts/run-sanitizers.sh address
scripts/run-fuzz.sh
scripts/run-sanitizers.sh thread
