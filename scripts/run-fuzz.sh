#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) in build-fuzz and runs each one for ZARN_FUZZ_SECONDS (default 60) from its seed
# corpus in fuzz/corpus. A crash, a sanitizer report, a non-finite sample or an
# out-of-range control value fails the run; the input is kept in build-fuzz/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev libfuzzer-14-dev

build=build-fuzz
seconds=${ZARN_FUZZ_SECONDS:-60}
# A fixed seed makes a run repeatable: a slower machine runs a prefix of the same inputs.
seed=${ZARN_FUZZ_SEED:-1}
targets=(set_state patch_load process render_equivalence vst2_dispatch ui_description)

# The compiler flags are the environment's, never what an earlier configure of this tree kept.
# Every warning is an error, as in the main build: clang warns where GCC does not.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 "-DCMAKE_CXX_FLAGS=${CXXFLAGS:-}" -DZARN_FUZZ=ON -DZARN_BUILD_TESTS=OFF \
  -DZARN_BUILD_BENCH=OFF -DZARN_WERROR=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# fontconfig keeps the caches it fills for cairo's text until the process ends.
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp

run_one() {
  local t=$1
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # New inputs go to the build's corpus; the repository's seeds (regressions included) are
  # read first on every run.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -seed="$seed" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1
}

# Two at a time: each target is single-threaded.
parallel=$(( $(nproc) >= 2 ? 2 : 1 ))
failed=()
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  pids=()
  for t in "${targets[@]:i:parallel}"; do
    run_one "$t" &
    pids+=("$!:$t")
  done
  for entry in "${pids[@]}"; do
    if wait "${entry%%:*}"; then
      echo "fuzz_${entry#*:}: passed ($(grep -m1 -o 'Done [0-9]* runs' "$build/fuzz-${entry#*:}.log"))"
    else
      echo "fuzz_${entry#*:}: FAILED, see $build/fuzz-${entry#*:}.log" >&2
      tail -n 40 "$build/fuzz-${entry#*:}.log" >&2
      failed+=("${entry#*:}")
    fi
  done
done
[ ${#failed[@]} -eq 0 ] || exit 1
