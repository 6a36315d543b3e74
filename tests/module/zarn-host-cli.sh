#!/usr/bin/env bash
# The offline host's command line on the built bundle: the demo render, state
# files, parameters and its refusals.
# Usage: zarn-host-cli.sh <zarn-host> <path to Zarn.vst3>
set -uo pipefail
host=$1
bundle=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # <description> <command...>
  local what=$1; shift
  if "$@" >"$scratch/out.txt" 2>&1; then echo "ok:   $what"; else
    echo "FAIL: $what"; cat "$scratch/out.txt"; failures=$((failures + 1)); fi
}
refuses() { # <description> <expected exit code> <command...>
  local what=$1 code=$2; shift 2
  "$@" >"$scratch/out.txt" 2>&1
  local rc=$?
  if [ "$rc" -eq "$code" ]; then echo "ok:   $what"; else
    echo "FAIL: $what (exit $rc, wanted $code)"; cat "$scratch/out.txt"; failures=$((failures + 1)); fi
}

check "demo phrase to 16-bit WAV with a state saved" \
  "$host" --plugin "$bundle" --output "$scratch/demo.wav" --format pcm16 --tail 0.5 --save-state "$scratch/state.bin"
cp "$scratch/out.txt" "$scratch/summary.txt"
check "summary line names frames, peak and RMS" grep -Eq 'frames, peak [0-9.]+ .*RMS [0-9.]+' "$scratch/summary.txt"
check "WAV file written" test -s "$scratch/demo.wav"
check "state file written" test -s "$scratch/state.bin"
check "saved state loads, parameters and tempo apply" \
  "$host" --plugin "$bundle" --output "$scratch/again.wav" --load-state "$scratch/state.bin" \
  --param 0=0.5 --param prst=0 --tempo 90 --tail 0.2
check "the .so path works as well as the bundle" \
  "$host" --plugin "$bundle/Contents/x86_64-linux/Zarn.so" --output "$scratch/so.wav" --tail 0.1
check "parameter list shows the bypass" bash -c "'$host' --plugin '$bundle' --list-params | grep -q Bypass"
refuses "value outside 0..1" 2 "$host" --plugin "$bundle" --output "$scratch/x.wav" --param 0=1.5
refuses "parameter without a value" 2 "$host" --plugin "$bundle" --output "$scratch/x.wav" --param 0
refuses "missing plug-in" 1 "$host" --plugin "$scratch/none.vst3" --output "$scratch/x.wav"
printf 'garbage' >"$scratch/bad.bin"
refuses "state of the wrong length" 1 "$host" --plugin "$bundle" --output "$scratch/x.wav" --load-state "$scratch/bad.bin"

[ "$failures" -eq 0 ]
