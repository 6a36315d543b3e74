#!/usr/bin/env bash
# Builds tests with a sanitizer and runs them; any report fails the run.
#   scripts/run-sanitizers.sh [address] [thread]      (no argument: both)
# address: AddressSanitizer and UndefinedBehaviorSanitizer in build-asan, on the unit and
#   integration tests.
# thread: ThreadSanitizer in build-tsan, on the thread stress test for ZARN_STRESS_SECONDS
#   (default ten): the audio thread plays while the UI thread restores, saves and recalls
#   states, re-runs the set-up and resyncs the editor; two instances with noise oscillators
#   play on two audio threads while each one's UI thread loads states; the VST 2 entry renders
#   with the host's automation while the UI thread loads patches.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${X11_TEST_PACKAGES[@]}"

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

# configure <build folder> <option>: a Release test build with one sanitizer option on; a
# warning fails it, as it fails the main build.
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "-D$2=ON" -DZARN_BUILD_TESTS=ON \
    -DZARN_BUILD_BENCH=OFF -DZARN_WERROR=ON >/dev/null
}

run_address() {
  local build=build-asan
  configure "$build" ZARN_SANITIZE
  # The module scan (real hosts) and the offline-host tests run in the normal build only;
  # the real-time-safety test interposes malloc and is not built with a sanitizer.
  local wanted=(test_vst3 test_platform test_vstgui test_framework test_dsp test_wavetables test_catalogue
                test_synth test_synthui test_module_entry test_host_input test_host_view test_abi test_stress test_editor
                test_x11 test_resources)
  local available targets=() failed=()
  available=$(cmake --build "$build" --target help | sed -n 's/^\([a-z0-9_]*\): .*/\1/p')
  for t in "${wanted[@]}"; do
    grep -qx "$t" <<<"$available" && targets+=("$t")
  done
  # The generators the build runs are sanitized too: the options hold from the build on.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # fontconfig keeps the caches it fills for cairo's text until the process ends.
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
  # The module and our X11 host too: the editor opened and closed ten times in a real X server.
  cmake --build "$build" --target "${targets[@]}" Zarn zarn-gui-host --parallel "$(nproc)"
  for t in "${targets[@]}"; do
    local exe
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
    return 1
  fi
  echo "sanitizer run passed: ${targets[*]}"
}

run_thread() {
  local build=build-tsan
  configure "$build" ZARN_TSAN
  cmake --build "$build" --target test_stress --parallel "$(nproc)"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ZARN_STRESS_SECONDS=${ZARN_STRESS_SECONDS:-10} \
    "$build/tests/stress/test_stress" --gtest_brief=1
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    address) run_address ;;
    thread) run_thread ;;
    *) echo "unknown sanitizer: $kind (address or thread)" >&2; exit 2 ;;
  esac
done
