#!/usr/bin/env bash
# The module's editor in a real X server, opened by zarn-gui-host as a DAW opens it, with
# audio running on a thread of its own and the editor's edits forwarded to it:
# usage: editor-in-host.sh <zarn-gui-host> <Zarn.vst3> <work dir>
# CTest runs it under xvfb-run.
set -uo pipefail
host=$1
bundle=$2
work=$3
mkdir -p "$work"
source "$(dirname "$0")/../support/gui-checks.sh"
# count <output> <rectangle,colour>: the pixel count the host printed for that probe
count() {
  sed -n "s/^count-colour $2: \([0-9-]*\)\$/\1/p" <<<"$1" | sed -n "${3:-1}p"
}
expect_some() { # output, probe, what [, which occurrence]
  local n
  n=$(count "$1" "$2" "${4:-1}")
  [ "${n:-0}" -gt 0 ] || fail "$3 (probe $2: ${n:-none})"
}
expect_none() {
  local n
  n=$(count "$1" "$2" "${4:-1}")
  [ "${n:--1}" -eq 0 ] || fail "$3 (probe $2: ${n:-none})"
}

# A scripted file chooser in place of the desktop's: notes each request, answers one file.
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<'CHOOSER'
#!/bin/sh
echo "$*" >>"$ZARN_CHOOSER_LOG"
echo "$ZARN_CHOOSER_ANSWER"
CHOOSER
chmod +x "$work/bin/zenity"
rm -f "$work/chooser.log" "$work/picked.zrn"
export ZARN_CHOOSER_LOG="$work/chooser.log" ZARN_CHOOSER_ANSWER="$work/picked.zrn"

# Types from the host: oscillator 1 wavetable, 3 noise, filter 1 LP24, filter 2 Comb1.
# Then oscillator 2 to FM; a press alone on the master knob; a drag and hold on it; the
# patch buttons.
out=$(PATH="$work/bin:$PATH" "$host" "$bundle" --audio --expect-size 810x560 --open-close 20 --settle-ms 250 \
  --param 48=0.2 --param 94=1 --param 52=0.125 --param 53=0.875 \
  --count-colour 270,0,540,180,8A8A99 --count-colour 270,0,540,180,FF4D4D \
  --param 93=0.8 \
  --await-colour 270,0,540,180,FF4D4D \
  --screenshot "$work/editor.png" \
  --count-colour 0,0,270,180,2DA5D2 --count-colour 540,0,810,180,7088E0 \
  --count-colour 0,180,212,369,2DA5D2 --count-colour 597,180,809,369,17C58B \
  --count-colour 212,218,388,363,289DC8 --count-colour 416,218,592,363,289DC8 \
  --count-colour 305,370,502,458,289DC8 --count-colour 505,368,657,454,289DC8 \
  --count-colour 659,368,810,455,289DC8 --count-colour 304,462,492,557,289DC8 \
  --count-colour 502,462,713,556,289DC8 --count-colour 716,462,808,557,289DC8 \
  --count-colour 3,370,238,458,C6D3DE --count-colour 186,452,298,474,2DA5D2 \
  --press 760,500 --wait 300 --count-colour 729,449,789,469,2DA5D2 --release \
  --press 760,500 --move 760,470 --wait 300 --count-colour 729,449,789,469,2DA5D2 \
  --screenshot "$work/readout.png" --release --count-colour 729,449,789,469,2DA5D2 \
  --count-colour 122,453,152,471,C9D1DA --count-colour 220,377,233,388,C9D1DA \
  --click 137,462 --wait 300 --click 169,462 --wait 300 --click 226,382 --wait 300 \
  --count-colour 122,453,152,471,C9D1DA --count-colour 220,377,233,388,C9D1DA --run-ms 500)
status=$?
echo "$out" | grep -v '^performEdit'
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status"
grep -Eq '^window 810x560 mapped$' <<<"$out" || fail "the editor maps at 810 x 560"
grep -Eq '^open-close 20 rounds$' <<<"$out" || fail "twenty open/close rounds while audio plays"

expect_some "$out" 270,0,540,180,8A8A99 "oscillator 2 starts on its None page"
expect_none "$out" 270,0,540,180,FF4D4D "no FM page before the host switches it" 1
expect_some "$out" 270,0,540,180,FF4D4D "the host's FM switches oscillator 2 to its FM page" 2
expect_some "$out" 0,0,270,180,2DA5D2 "oscillator 1 shows its wavetable page"
expect_some "$out" 540,0,810,180,7088E0 "oscillator 3 shows its noise page"
expect_some "$out" 0,180,212,369,2DA5D2 "filter 1 shows its low-pass page"
expect_some "$out" 597,180,809,369,17C58B "filter 2 shows its comb page"
for section in 212,218,388,363 416,218,592,363 305,370,502,458 505,368,657,454 659,368,810,455 \
  304,462,492,557 502,462,713,556 716,462,808,557; do
  expect_some "$out" "$section,289DC8" "the section at $section is drawn"
done
expect_some "$out" 3,370,238,458,C6D3DE "the modulation routes are drawn"
expect_some "$out" 186,452,298,474,2DA5D2 "the patch label reads"

expect_none "$out" 729,449,789,469,2DA5D2 "a press alone shows no read-out" 1
expect_some "$out" 729,449,789,469,2DA5D2 "a drag and hold on the master knob shows the read-out above it" 2
expect_none "$out" 729,449,789,469,2DA5D2 "the release hides the read-out" 3

# Save and a route's clear switch act on each click and latch nothing: after one click each
# looks as it did before, its caption and cross as light as ever.
for button in 122,453,152,471 220,377,233,388; do
  before=$(count "$out" "$button,C9D1DA" 1)
  after=$(count "$out" "$button,C9D1DA" 2)
  [ "${before:-0}" -gt 0 ] && [ "$after" = "$before" ] ||
    fail "the switch at $button looks as before a click ($before light pixels, then $after)"
done

grep -q -- '--title=Save Patch' "$work/chooser.log" 2>/dev/null || fail "Save reaches the file chooser"
grep -q -- '--title=Load Patch' "$work/chooser.log" 2>/dev/null || fail "Load reaches the file chooser"
[ -s "$work/picked.zrn" ] || fail "the chosen file was saved"

finish "editor checks passed"
