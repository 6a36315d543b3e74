#!/usr/bin/env bash
# Builds the unit and integration tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan and runs them; any sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${X11_TEST_PACKAGES[@]}"

build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_SANITIZE=ON -DZARN_BUILD_TESTS=ON \
  -DZARN_BUILD_BENCH=OFF >/dev/null

# The module scan (real hosts) and the offline-host tests run in the normal build only; the
# real-time-safety test interposes malloc and is not built with a sanitizer.
wanted=(test_vst3 test_platform test_vstgui test_framework test_dsp test_wavetables test_catalogue test_synth
        test_host_input test_stress test_editor test_x11)
available=$(cmake --build "$build" --target help | sed -n 's/^\([a-z0-9_]*\): .*/\1/p')
targets=()
for t in "${wanted[@]}"; do
  grep -qx "$t" <<<"$available" && targets+=("$t")
done
# The generators the build runs are sanitized too: the options hold from the build on.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
# The module and our X11 host: the editor opened and closed ten times in a real X server.
gui_targets=(Zarn zarn-gui-host)
cmake --build "$build" --target "${targets[@]}" "${gui_targets[@]}" --parallel "$(nproc)"
failed=()
for t in "${targets[@]}"; do
  exe=$(find "$build/tests" -type f -name "$t" -perm -u+x | head -n 1)
  echo "== $t"
  if [ "$t" = test_x11 ]; then
    # The editor's window tests need an X server: a private Xvfb for the run.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$exe" --gtest_brief=1 || failed+=("$t")
  else
    "$exe" --gtest_brief=1 || failed+=("$t")
  fi
done
echo "== zarn-gui-host"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" tests/x11/gui-host-test.sh "$build/tools/zarn-gui-host" \
  "$build/Zarn.vst3" tests/x11/fixture/editor.uidesc "$build/gui-host" >/dev/null || failed+=(zarn-gui-host)
if [ ${#failed[@]} -ne 0 ]; then
  echo "sanitizer run failed: ${failed[*]}" >&2
  exit 1
fi
echo "sanitizer run passed: ${targets[*]}"
