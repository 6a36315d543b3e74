#!/usr/bin/env bash
# The host's keys with the pointer over the module's editor, in a real X server, through
# zarn-gui-host (whose window holds the input focus and counts the key presses it receives):
# they reach the host, as its shortcuts and computer-keyboard MIDI need, through the VST 3 and
# the VST 2 entries; while a popup menu is open it takes them (Down, Escape) and the host
# receives none.
# usage: host-keys.sh <zarn-gui-host> <Zarn.vst3>
# CTest runs it under xvfb-run.
set -uo pipefail
host=$1
bundle=$2
source "$(dirname "$0")/../support/gui-checks.sh"
require_display

wave_box=180,87 # oscillator 1's wave menu, shown at start-up
out=$("$host" "$bundle" --settle-ms 80 --move 400,300 --key space --key a --host-keys \
  --click $wave_box --popups --key Down --key Escape --popups --host-keys \
  --key space --host-keys)
status=$?
echo "$out"
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status"
keys=$(sed -n 's/^host keys \([0-9]*\)$/\1/p' <<<"$out" | tr '\n' ' ')
[ "$keys" = "2 2 3 " ] || fail "key presses the host received after each step: $keys (expected 2 2 3)"
counts=$(sed -n 's/^popups \([0-9]*\) on .*$/\1/p' <<<"$out" | tr '\n' ' ')
[ "$counts" = "1 0 " ] || fail "popups open before and after Escape: $counts (expected 1 0)"
grep -q '^performEdit' <<<"$out" && fail "the keys made an edit"

# The same editor through the VST 2 entry.
out=$("$host" "$bundle" --vst2 --settle-ms 80 --move 400,300 --key space --key a --host-keys)
status=$?
echo "$out"
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status on the VST 2 entry"
grep -q '^host keys 2$' <<<"$out" || fail "the host received the keys pressed over the VST 2 editor"

finish "host key checks passed"
