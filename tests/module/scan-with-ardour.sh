#!/usr/bin/env bash
# Runs Ardour's headless plug-in scanners on the built module and checks that
# each finds the one instrument with a stereo output and no audio input.
# Usage: scan-with-ardour.sh <path to Zarn.vst3>
set -euo pipefail

bundle=$1
library="$bundle/Contents/x86_64-linux/Zarn.so"
scanners=/usr/lib/ardour7

if [ ! -x "$scanners/ardour-vst3-scanner" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: ardour is not installed and installing it needs root"
    exit 77
  fi
  if ! apt-get install -y --no-install-recommends ardour >/dev/null; then
    apt-get update >/dev/null
    apt-get install -y --no-install-recommends ardour >/dev/null
  fi
fi

# The scanners write their caches under HOME; keep them out of the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CACHE_HOME="$scratch/cache" LD_LIBRARY_PATH="$scanners"

failures=0
expect() { # <description> <output> <regex>
  if grep -Eq "$3" <<<"$2"; then
    echo "ok:   $1"
  else
    echo "FAIL: $1 (no match for /$3/)"
    failures=$((failures + 1))
  fi
}

echo "== VST 3 scanner on $bundle"
vst3_out=$(timeout 120 "$scanners/ardour-vst3-scanner" -v -f "$bundle" 2>&1) || { echo "$vst3_out"; exit 1; }
echo "$vst3_out"
expect "VST 3: one class" "$vst3_out" 'Class count: 1$'
expect "VST 3: the instrument found" "$vst3_out" 'Found Plugin: Zarn_0_9_1'
expect "VST 3: name, vendor and category" "$vst3_out" \
  '<VST3Info [^>]*name="Zarn_0_9_1" vendor="KestrunDSP" category="Instrument\|Synth"'
expect "VST 3: no audio input, stereo output, MIDI input" "$vst3_out" \
  '<VST3Info [^>]*n_inputs="0" n_outputs="2" [^>]*n_midi_inputs="1"'
[ "$(grep -c '<VST3Info ' <<<"$vst3_out")" -eq 1 ] && echo "ok:   VST 3: exactly one plug-in" \
  || { echo "FAIL: VST 3: not exactly one plug-in"; failures=$((failures + 1)); }

echo "== VST 2 scanner on $library"
vst2_out=$(timeout 120 "$scanners/ardour-vst-scanner" -v -f "$library" 2>&1) || { echo "$vst2_out"; exit 1; }
echo "$vst2_out"
expect "VST 2: the instrument found" "$vst2_out" 'Found Plugin: .* Zarn_0_9_1'
expect "VST 2: id M2v3, name and vendor" "$vst2_out" \
  '<VST2Info id="1295152691" name="Zarn_0_9_1" creator="KestrunDSP" category="Instrument"'
expect "VST 2: no audio input, stereo output, MIDI input, synth" "$vst2_out" \
  '<VST2Info [^>]*n_inputs="0" n_outputs="2" n_midi_inputs="1" [^>]*is_instrument="1" can_process_replace="1"'
[ "$(grep -c '<VST2Info ' <<<"$vst2_out")" -eq 1 ] && echo "ok:   VST 2: exactly one plug-in" \
  || { echo "FAIL: VST 2: not exactly one plug-in"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
