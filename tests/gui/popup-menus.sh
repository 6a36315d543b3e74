#!/usr/bin/env bash
# The module's popup menus in a real X server of 1366 x 768, driven through zarn-gui-host:
# every entry of oscillator 1's wave menu (35) and of route 5's destination menu (28) is
# chosen by mouse and by keys; Escape closes without an edit; a moved editor leaves no popup.
# usage: popup-menus.sh <zarn-gui-host> <Zarn.vst3> <work dir>
# CTest runs it under xvfb-run with a 1366x768 screen.
set -uo pipefail
host=$1
bundle=$2
work=$3
mkdir -p "$work"
source "$(dirname "$0")/../support/gui-checks.sh"
require_display

# The two menus: box to click, parameter, entries, popup row height (their fonts' rows).
wave_box=180,87 # oscillator 1's wavetable page, shown at start-up
wave_id=49
wave_count=35
wave_row=26
dest_box=178,445
dest_id=106
dest_count=28
dest_row=18

run() { "$host" "$bundle" --settle-ms 80 "$@"; }

# ---- where the popups open; Escape; a moved window ----
out=$(run --click $wave_box --popups --key Escape --popups \
  --click $dest_box --popups --key Escape --popups \
  --click $wave_box --move-window 60,40 --popups --move-window 0,0 --popups)
status=$?
echo "$out"
[ $status -eq 0 ] || fail "zarn-gui-host exited with $status"
counts=$(sed -n 's/^popups \([0-9]*\) on .*$/\1/p' <<<"$out" | tr '\n' ' ')
[ "$counts" = "1 0 1 0 0 0 " ] || fail "popups open after each step: $counts (expected 1 0 1 0 0 0)"
grep -q '^performEdit' <<<"$out" && fail "Escape or a moved window made an edit"
read -r screen_w screen_h < <(sed -n 's/^popups [0-9]* on \([0-9]*\)x\([0-9]*\)$/\1 \2/p' <<<"$out" | head -1)
mapfile -t popups < <(sed -n 's/^popup \([-0-9]*\),\([-0-9]*\) \([0-9]*\)x\([0-9]*\) root \([-0-9]*\),\([-0-9]*\)$/\1 \2 \3 \4 \5 \6/p' <<<"$out")
[ ${#popups[@]} -eq 2 ] || fail "expected the wave and the destination popups, got ${#popups[@]}"
for p in "${popups[@]}"; do
  read -r x y w h rx ry <<<"$p"
  if [ "$rx" -lt 0 ] || [ "$ry" -lt 0 ] || [ $((rx + w)) -gt "$screen_w" ] || [ $((ry + h)) -gt "$screen_h" ]; then
    fail "popup at $rx,$ry ${w}x$h leaves the ${screen_w}x$screen_h screen"
  fi
done

# The middle of entry i of a popup "x y w h ..." with entries of `row` pixels, laid out in
# columns top to bottom within a one-pixel border.
entry_point() { # popup, count, row, index
  local x y w h rest rows cols colw
  read -r x y w h rest <<<"$1"
  rows=$(((h - 2) / $3))
  cols=$((($2 + rows - 1) / rows))
  colw=$(((w - 2) / cols))
  echo "$((x + 1 + ($4 / rows) * colw + colw / 2)),$((y + 1 + ($4 % rows) * $3 + $3 / 2))"
}
# The values a run sent for a parameter, one per line, repeats of a value in a row folded.
sent() { sed -n "s/^performEdit $2 \([0-9.]*\)$/\1/p" <<<"$1" | uniq; }
expected() { # count
  local i
  for ((i = 0; i < $1; i++)); do awk -v i=$i -v n=$(($1 - 1)) 'BEGIN { printf "%.6f\n", i / n }'; done
}

# ---- every entry by mouse ----
args=()
for ((i = 0; i < wave_count; i++)); do
  args+=(--click $wave_box --click "$(entry_point "${popups[0]}" $wave_count $wave_row $i)")
done
for ((i = 0; i < dest_count; i++)); do
  args+=(--click $dest_box --click "$(entry_point "${popups[1]}" $dest_count $dest_row $i)")
done
out=$(run "${args[@]}")
[ $? -eq 0 ] || fail "zarn-gui-host failed choosing by mouse"
[ "$(sent "$out" $wave_id)" = "$(expected $wave_count)" ] || fail "the wave menu's entries by mouse: $(sent "$out" $wave_id | tr '\n' ' ')"
[ "$(sent "$out" $dest_id)" = "$(expected $dest_count)" ] || fail "route 5's destinations by mouse: $(sent "$out" $dest_id | tr '\n' ' ')"

# ---- every entry by keys: from the first entry down, one Down and Return each ----
args=(--click $wave_box --key 'Up*40' --key Return)
for ((i = 1; i < wave_count; i++)); do args+=(--click $wave_box --key Down --key Return); done
args+=(--click $dest_box --key 'Up*40' --key Return)
for ((i = 1; i < dest_count; i++)); do args+=(--click $dest_box --key Down --key Return); done
out=$(run "${args[@]}")
[ $? -eq 0 ] || fail "zarn-gui-host failed choosing by keys"
[ "$(sent "$out" $wave_id)" = "$(expected $wave_count)" ] || fail "the wave menu's entries by keys: $(sent "$out" $wave_id | tr '\n' ' ')"
[ "$(sent "$out" $dest_id)" = "$(expected $dest_count)" ] || fail "route 5's destinations by keys: $(sent "$out" $dest_id | tr '\n' ' ')"

finish "popup menu checks passed"
