#!/usr/bin/env bash
# Plays the part of a musician in Debian's Ardour 7. First headless (Ardour's Lua session):
# adds the instrument, picks its "Factory Preset" (a hang is a failure), sets a few tapered
# controls, then saves and reopens the session three times: every value and the saved
# plug-in state must stay the same. Then on a virtual X server: loads the built module as a
# VST 3 instrument on a MIDI track, saves the session, opens the editor, turns a knob, opens a
# menu, moves the editor window, and takes screenshots on the way.
# Usage: ardour-editor-check.sh [--headless] <Zarn.vst3> <work dir> [vst3|vst2]
# (run it under xvfb-run, screen 1600x1000; vst2 loads the bundle's library as a Linux VST 2;
# --headless stops after the headless part and needs no display, e.g. to repeat it in a loop)
# Needs: ardour, jackd2, xdotool, imagemagick. The clicks are at fixed places of Ardour 7.3's
# windows on a 1600x1000 screen without a window manager. Exits 77 (skipped) only when a tool
# is missing or there is no display; 1 when the plug-in fails in the host or when Ardour is
# there but could not be driven (a check that cannot run must not pass as skipped).
set -uo pipefail
headless_only=no
if [ "${1:-}" = --headless ]; then
  headless_only=yes
  shift
fi
bundle=$(cd "$1" && pwd)
work=$2
format=${3:-vst3}
# Three tapered controls by index (Attack, Release, Fil 1 Cut; the state fixes the list's
# order) and values for them: plain values in VST 3, normalized ones in VST 2.
case $format in
  vst3) lua_type=VST3 session_type=vst3 wanted='{ [5] = 0.37, [8] = 1.3, [9] = 2999.65 }' ;;
  vst2) lua_type=LXVST session_type=lxvst wanted='{ [5] = 0.3, [8] = 0.55, [9] = 0.62 }' ;;
  *) echo "unknown format $format"; exit 2 ;;
esac
tools=(ardour7-lua)
[ "$headless_only" = yes ] || tools+=(ardour jackd xdotool import)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$headless_only" = yes ] || [ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.config/ardour7" "$work/shots"
# VST 2 hosts load the library inside the bundle: the editor's description lies beside it.
cp -r "$bundle" "$work/home/.vst3/"
export LXVST_PATH="$work/home/.vst3/Zarn.vst3/Contents/x86_64-linux"
touch "$work/home/.config/ardour7/.a7" # no first-run wizard
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
shot() { import -window root "$work/shots/$1.png"; }
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for_window() { # <name regex> <seconds>
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    [ -n "$(window_named "$1")" ] && return 0
    sleep 0.5
  done
  return 1
}
visible_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $(xdotool getwindowname "$w" 2>/dev/null) $(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')"
  done
}
ardour_alive() { kill -0 "$ardour_pid" 2>/dev/null; }

# A session with one MIDI track, made headless on the dummy backend (which the GUI then reuses).
# Every Lua script here lets go of what it took from the session (routes, plug-ins, inserts,
# the lists holding them) before close_session(): Ardour frees the session there, and a route
# still referenced would be destroyed at the Lua state's teardown, reading the freed session
# (heap corruption in Ardour now and then, whatever plug-in is loaded). Hence the do ... end
# blocks and the collection after them.
make_session() { # <dir>
  cat >"$work/make-session.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
create_session("$1", "session", 48000)
do
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Zarn",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
end
collectgarbage()
Session:save_state("", false, false, false, false, false)
close_session()
EOF
  timeout 120 ardour7-lua "$work/make-session.lua" >"$work/make-session.log" 2>&1
  local status=$?
  [ -f "$1/session.ardour" ] && [ "$status" -eq 0 ] ||
    { echo "FAIL: making a session (status $status)"; tail -20 "$work/make-session.log"; exit 1; }
}
make_session "$work/session"

# ---- headless: the factory preset, then saving and reopening ----
# Ardour's Lua session finds plug-ins in its scanners' cache only.
scanners=/usr/lib/ardour7
if [ "$format" = vst3 ]; then
  LD_LIBRARY_PATH=$scanners timeout 120 "$scanners/ardour-vst3-scanner" -f "$HOME/.vst3/Zarn.vst3" \
    >"$work/scan.log" 2>&1
else
  LD_LIBRARY_PATH=$scanners timeout 120 "$scanners/ardour-vst-scanner" -f "$LXVST_PATH/Zarn.so" \
    >"$work/scan.log" 2>&1
fi
grep -q 'Found Plugin' "$work/scan.log" || { echo "FAIL: Ardour's scanner found no plug-in"; cat "$work/scan.log"; exit 1; }
headless="$work/headless"
make_session "$headless"
lua_session() { # <name> <body>: runs the body between loading and saving the session
  cat >"$work/$1.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
load_session("$headless", "session")
do
  local track = Session:route_by_name("Zarn")
$2
end
collectgarbage()
Session:save_state("", false, false, false, false, false)
close_session()
EOF
  timeout 60 ardour7-lua "$work/$1.lua" >"$work/$1.log" 2>&1
}
# Every parameter's value as Ardour reads it, on one line.
values_lua='local p = track:nth_plugin(0)
local line = ""
for i = 0, p:to_insert():plugin(0):parameter_count() - 1 do
  line = line .. string.format(" %.9g", ARDOUR.LuaAPI.get_processor_param(p, i, false))
end
print("VALUES" .. line)'
lua_session preset 'local p = ARDOUR.LuaAPI.new_plugin(Session, "Zarn_0_9_1", ARDOUR.PluginType.'"$lua_type"', "")
if p:isnil() then
  print("RESULT no plugin")
else
  track:add_processor_by_index(p, 0, nil, true)
  local plugin = p:to_insert():plugin(0)
  local preset = plugin:preset_by_label("Factory Preset")
  print("RESULT preset", preset and plugin:load_preset(preset))
  for i, value in pairs('"$wanted"') do
    print("RESULT set", plugin:parameter_label(i), ARDOUR.LuaAPI.set_processor_param(p, i, value))
  end
  ARDOUR.LuaAPI.usleep(200000)
end'
status=$?
[ "$status" -eq 124 ] && { fail "Ardour froze picking \"Factory Preset\" (no answer in 60 s)"; exit 1; }
grep -q '^RESULT preset.*true' "$work/preset.log" ||
  { fail "Ardour could not pick \"Factory Preset\" (status $status)"; tail -20 "$work/preset.log"; exit 1; }
[ "$(grep -c '^RESULT set.*true' "$work/preset.log")" -eq 3 ] || fail "Ardour could not set the three controls"
[ "$status" -eq 0 ] || { fail "Ardour's session with the preset ended with status $status"; tail -20 "$work/preset.log"; }
for round in 1 2 3; do
  lua_session "reopen-$round" "$values_lua" || { fail "reopening the session, round $round (status $?)"; exit 1; }
  grep '^VALUES' "$work/reopen-$round.log" >"$work/values-$round.txt"
  sed -n 's/.*<chunk[^>]*>\(.*\)<\/chunk>.*/\1/p' "$headless/session.ardour" >"$work/state-$round.txt"
  [ -s "$work/values-$round.txt" ] && [ -s "$work/state-$round.txt" ] || { fail "no values or state in round $round"; exit 1; }
done
for round in 2 3; do
  cmp -s "$work/values-1.txt" "$work/values-$round.txt" ||
    fail "values moved between reopening 1 and $round:" \
      "$(diff <(tr ' ' '\n' <"$work/values-1.txt") <(tr ' ' '\n' <"$work/values-$round.txt") | grep '^[<>]' | head -6 | tr '\n' ' ')"
  cmp -s "$work/state-1.txt" "$work/state-$round.txt" || fail "the saved plug-in state changed between reopening 1 and $round"
done
[ "$failures" -eq 0 ] || exit 1
echo "headless: \"Factory Preset\" picked; values and saved state the same over three reopenings"
[ "$headless_only" = yes ] && exit 0

# The GUI offers no dummy backend: a JACK server of our own on its dummy driver.
export JACK_DEFAULT_SERVER="zarn-check-$$"
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
sleep 2
ardour -n -a "$work/session/session.ardour" >"$work/ardour.log" 2>&1 &
ardour_pid=$!
cleanup() {
  kill "$ardour_pid" 2>/dev/null
  wait "$ardour_pid" 2>/dev/null
  kill "$jack_pid" 2>/dev/null
}
trap cleanup EXIT

# "Engine I/O device has changed", then Audio/MIDI Setup: JACK, Connect, then the same notice.
sleep 12
xdotool key Return
skip() { # Ardour is installed: not driving it fails the check, never skips it
  echo "FAIL: could not drive Ardour: $*"
  exit 1
}
wait_for_window 'Audio/MIDI Setup' 30 || { shot no-setup; skip "no Audio/MIDI Setup dialog"; }
sleep 1
xdotool mousemove 806 358 click 1; sleep 1
xdotool mousemove 759 380 click 1; sleep 2
xdotool mousemove 1086 660 click 1; sleep 12
for _ in $(seq 6); do
  [ -n "$(window_named '^session - Ardour$')" ] && break
  xdotool key Return
  sleep 5
done
wait_for_window '^session - Ardour$' 60 || { shot no-main-window; skip "no main window"; }
sleep 3

# Window > Plugin Manager > Discover New/Updated: finds ~/.vst3/Zarn.vst3 (and the library inside for VST 2).
xdotool mousemove 298 12 click 1; sleep 1
xdotool mousemove 341 379 click 1; sleep 3
xdotool mousemove 128 428 click 1; sleep 15
[ -n "$(ls "$HOME"/.cache/ardour7/vst/ 2>/dev/null)" ] || { shot no-scan; skip "no plug-in scan"; }
pm=$(window_named 'Plugin Manager')
[ -n "$pm" ] && xdotool windowunmap "$pm"

# Window > Scripting: add the plug-in to the track and list its first parameters.
xdotool mousemove 298 12 click 1; sleep 1
xdotool mousemove 321 423 click 1
wait_for_window 'Lua' 10 || skip "no scripting window"
lua=$(window_named 'Lua')
xdotool windowmove "$lua" 900 500; sleep 1
xdotool mousemove 1100 600 click 1
xdotool type --delay 2 'do local t = Session:route_by_name("Zarn"); local p = ARDOUR.LuaAPI.new_plugin(Session, "Zarn_0_9_1", ARDOUR.PluginType.'"$lua_type"', ""); if p:isnil() then print("RESULT no plugin") else print("RESULT add", t:add_processor_by_index(p, 0, nil, true)); local pi = p:to_insert():plugin(0); print("RESULT params", pi:parameter_count()) end end; collectgarbage(); Session:save_state("", false, false, false, false, false); Editor:access_action("Common", "show-mixer")'
xdotool mousemove 918 847 click 1; sleep 5
ardour_alive || { fail "Ardour died adding the plug-in"; exit 1; }
# Now and then Ardour asks whether to replace an instrument already on the track (one it
# added on its own): Cancel keeps that one. The dialog would hold every later click.
if [ "$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)" -gt 2 ]; then
  echo "a dialog after adding the plug-in:"
  visible_windows
  shot dialog-after-add
  xdotool key Escape; sleep 3
fi
grep -q "type=\"$session_type\"" "$work/session/session.ardour" || fail "the saved session holds no $format plug-in"
shot added

# The script showed the Mixer; a double click on the plug-in in the strip opens its editor.
# Where the strip and its entry lie depends on fonts and on the width of Ardour's status
# texts, so the entry is found by its colour (a pre-fader plug-in's red-brown) in a
# screenshot: the first run of rows with 50 or more such pixels left of the Lua window.
# A loaded machine may swallow a click or split the double click: up to three tries.
plugin_entry() { # prints "x y" of the entry's centre, or nothing
  import -window root -crop 900x600+0+40 +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 && $3 >= 72 && $3 <= 170 && $4 <= 100 && $3 - $4 >= 24 && $4 - $5 <= 12 &&
                      $5 - $4 <= 12 { print $1, $2 + 40 }' |
    awk '{ n[$2]++; if (!($2 in lo) || $1 < lo[$2]) lo[$2] = $1; if ($1 > hi[$2]) hi[$2] = $1 }
         END { for (y = 40; y < 640; y++) {
                 if (n[y] >= 50) { if (!top) top = y; bottom = y; x0 = lo[y]; x1 = hi[y] }
                 else if (top) break }
               if (top) print int((x0 + x1) / 2), int((top + bottom) / 2) }'
}
opened=no
entry=""
for try in 1 2 3; do
  xdotool key Escape; sleep 2
  entry=$(plugin_entry)
  if [ -z "$entry" ]; then
    shot "no-entry-try$try"
    echo "no plug-in entry in the mixer after try $try; visible windows:"
    visible_windows
    sleep 3
    continue
  fi
  echo "the plug-in's entry in the mixer strip at $entry"
  xdotool mousemove $entry click --repeat 2 --delay 80 1
  if wait_for_window '^Zarn: Zarn_0_9_1' 20; then
    opened=yes
    break
  fi
  shot "no-editor-try$try"
  echo "no editor window after try $try; visible windows:"
  visible_windows
  ardour_alive || break
done
if [ "$opened" = yes ]; then
  sleep 2
  shot editor-open
  editor=$(window_named '^Zarn: Zarn_0_9_1')
  geometry=$(xdotool getwindowgeometry "$editor" | sed -n 's/.*Geometry: //p')
  echo "editor window $geometry at $(xdotool getwindowgeometry "$editor" | sed -n 's/.*Position: \([0-9,]*\).*/\1/p')"
  # Ardour's window holds its toolbar above our 810x560 editor (its generic view is wider).
  [ "${geometry%x*}" -eq 810 ] && [ "${geometry#*x}" -ge 560 ] || fail "the editor window is $geometry"
  # A drawn editor has many colours; a window left black or grey has few.
  colours=$(import -window "$editor" -format '%k' info: 2>/dev/null || echo 0)
  echo "editor colours: $colours"
  [ "${colours:-0}" -gt 50 ] || fail "the editor shows $colours colours: not drawn"
  # Turn the Master knob, open and dismiss the oscillator 2 menu (places in Ardour's window,
  # whose top 34 rows are its toolbar).
  xdotool mousemove --window "$editor" 762 535 mousedown 1 mousemove_relative 0 -15 \
    mousemove_relative 0 -20 mousemove_relative 0 -20 mouseup 1
  sleep 1
  xdotool mousemove --window "$editor" 322 56 click 1; sleep 1
  shot menu-open
  xdotool key Escape; sleep 1
  # A double click on the plug-in again, with the editor moved aside, only raises it.
  xdotool windowmove "$editor" 0 620; sleep 1
  xdotool mousemove $entry click --repeat 2 --delay 80 1; sleep 2
  ardour_alive || fail "Ardour died raising the editor"
  shot editor-moved
elif ardour_alive; then
  # Ardour lives and opened no window at all: its mixer did not take the clicks.
  echo "the end of Ardour's log:"
  tail -30 "$work/ardour.log"
  skip "no editor window after three double clicks on the plug-in"
else
  fail "Ardour died opening the editor"
fi
ardour_alive || fail "Ardour is gone"
grep -E 'X Window System error|BadWindow|BadDrawable|BadMatch' "$work/ardour.log" && fail "X errors in Ardour's log"
echo "screenshots in $work/shots"
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
