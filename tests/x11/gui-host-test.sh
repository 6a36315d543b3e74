#!/usr/bin/env bash
# The built module's editor in a real X server, opened by zarn-gui-host as a DAW would:
# usage: gui-host-test.sh <zarn-gui-host> <Zarn.vst3> <fixture.uidesc> <work dir>
# CTest runs it under xvfb-run.
set -uo pipefail
host=$1
bundle=$2
fixture=$3
work=$4
mkdir -p "$work"
source "$(dirname "$0")/../support/gui-checks.sh"
require_display
expect_line() { # output, pattern, what
  grep -Eq "$2" <<<"$1" || fail "$3 (no line matching: $2)"
}

# The fixture: knobs in linear mode, a pad sub-controller, ten open/close rounds first.
out=$("$host" "$bundle" --description "$fixture" --expect-size 320x200 --open-close 10 \
  --drag 50,50,50,20 --click 50,50 --drag 245,75,270,50 --screenshot "$work/fixture.png" --run-ms 1000)
status=$?
echo "$out" | grep -v '^performEdit'
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status on the fixture"
expect_line "$out" '^window 320x200 mapped$' "the editor window maps at the fixture's size"
expect_line "$out" '^open-close 10 rounds$' "ten open/close rounds"
expect_line "$out" '^drag 50,50,50,20: begin 1 perform [1-9][0-9]* end 1$' "a drag on a knob edits it as one gesture"
expect_line "$out" '^click 50,50: begin 1 perform 0 end 1$' "a click without movement only begins and ends"
expect_line "$out" '^drag 245,75,270,50: begin 2 perform [1-9][0-9]* end 2$' "a pad drag edits both of its parameters"
colours=$(sed -n 's/^screenshot .* colours \([0-9-]*\)$/\1/p' <<<"$out")
[ "${colours:-0}" -ge 3 ] || fail "the screenshot is blank ($colours colours)"
# About 20 ticks of 50 ms in one second; loose bounds, this is no speed test.
ticks=$(sed -n 's/^timer 50 ms, \([0-9]*\) ticks in .*$/\1/p' <<<"$out")
[ -n "$ticks" ] || fail "no 50 ms timer was registered"
[ "${ticks:-0}" -ge 8 ] && [ "${ticks:-0}" -le 30 ] || fail "timer ticks out of bounds: $ticks"

# The same editor through the VST 2 entry: effEditOpen with our window, effEditIdle as the loop.
out=$("$host" "$bundle" --vst2 --description "$fixture" --open-close 10 --drag 50,50,50,20 \
  --screenshot "$work/vst2.png")
status=$?
echo "$out"
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status on the VST 2 entry"
expect_line "$out" '^window 320x200 mapped$' "the VST 2 editor window maps at the fixture's size"
expect_line "$out" '^drag 50,50,50,20: begin 0 perform [1-9][0-9]* end 0$' "a drag reaches a VST 2 host as automation"
colours=$(sed -n 's/^screenshot .* colours \([0-9-]*\)$/\1/p' <<<"$out")
[ "${colours:-0}" -ge 3 ] || fail "the VST 2 editor's screenshot is blank ($colours colours)"

# The module's own editor.
out=$("$host" "$bundle" --expect-size 810x560 --screenshot "$work/editor.png")
status=$?
echo "$out"
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status on the module's editor"
colours=$(sed -n 's/^screenshot .* colours \([0-9-]*\)$/\1/p' <<<"$out")
[ "${colours:-0}" -ge 16 ] || fail "the editor's screenshot looks blank ($colours colours)"

finish "gui host checks passed"
