#!/usr/bin/env bash
# Plays the part of a musician in Debian's Ardour 7. First headless (Ardour's Lua session):
# adds the instrument, picks its "Factory Preset" (a hang is a failure), sets a few tapered
# controls, then saves and reopens the session three times: every value and the saved
# plug-in state must stay the same; that state with the random-patch switch written on (as
# older builds saved it) must keep every value and, but for the switch, its saved state; an
# automation lane holding an action switch on must press it once, not in every block; edits
# made to the deactivated instrument and saved with no block between must change its saved
# state and reopen as set. Then on a virtual X server: loads the built module as a VST 3
# instrument on a MIDI track, saves the session, opens the editor, turns the Master knob
# (Ardour must then read a higher value), opens a menu, moves the editor window, and takes
# screenshots on the way.
# Usage: ardour-editor-check.sh [--headless] <Zarn.vst3> <work dir> [vst3|vst2]
# (run it under xvfb-run, screen 1600x1000; vst2 loads the bundle's library as a Linux VST 2;
# --headless stops after the headless part and needs no display, e.g. to repeat it in a loop)
# Needs: ardour, jackd2, xdotool, imagemagick. The clicks are at fixed places of Ardour 7.3's
# windows on a 1600x1000 screen without a window manager; every step waits on what Ardour
# shows, so a loaded machine makes the check slower, not flaky. Exits 77 (skipped) only when
# a tool is missing or there is no display; 1 when the plug-in fails in the host or when
# Ardour is there but could not be driven (a check that cannot run must not pass as skipped).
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
[ "$headless_only" = yes ] || tools+=(ardour jackd jack_wait xdotool import)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$headless_only" = yes ] || [ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.config/ardour7" "$work/shots"
# VST 2 hosts load the library inside the bundle: the editor's description lies beside it.
cp -r "$bundle" "$work/home/.vst3/"
# Ardour takes a scanner's cache as outdated when the library is newer than the cache file,
# whose time it keeps in whole seconds: a copy made in the scan's second would be unknown to
# the Lua session.
find "$work/home/.vst3" -exec touch -d '1 hour ago' {} +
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
-- Every wait of a body ends 30 s after the session loaded; reach polls the playhead, as Ardour
-- plays on its own clock.
local function now() return ARDOUR.LuaAPI.monotonic_time() / 1e6 end
local deadline = now() + 30
local function reach(sample)
  while Session:transport_sample() < sample do
    if now() > deadline then return false end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return true
end
-- Rolls, and prints "<tag> at <seconds from start> s" and read() at from + k quarter seconds,
-- k = first .. last; "<tag> the transport did not roll" when the playhead stays short.
local function sample_rolling(tag, start, from, first, last, read)
  local rate = Session:nominal_sample_rate()
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  for k = first, last do
    if not reach(from + math.floor(k * rate / 4)) then print(tag .. " the transport did not roll") break end
    print(string.format("%s at %.2f s%s", tag, (Session:transport_sample() - start) / rate, read()))
  end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
end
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

# An older build's project: its state holds "randEnum" (a new random patch) on, as those builds
# kept it. Ardour reads every value back after restoring a state and writes each that differs
# from its copy, so a switch the plug-in showed on would be pressed: the project opens with a
# random patch. The last saved state gets the switch's uint32 set to 1 (in VST 3 both the
# component's and the controller's copy); every value, sampled from the opening on and over two
# seconds of rolling, must stay the project's, and Ardour then saves the project's state but
# for the switch.
switch_index=71 # randEnum
# Its place in a plug-in state: the 8-byte header, then controls 0-70 in list order: one float,
# 14 int32 and 17 uint32 of 4 bytes, and 39 doubles of 8.
switch_offset=448
plugin_states() { # <chunk file>: where the plug-in states start in Ardour's chunk, one a line
  local list count i at
  if [ "$format" = vst2 ]; then
    echo 0
    return
  fi
  # VST 3: a 48-byte header whose last 8 bytes place a list of 20-byte entries (an id, the
  # offset and the size of a state): "Comp" is the component's state, "Cont" the controller's.
  list=$(od -An -t u8 --endian=little -j 40 -N 8 "$1" | tr -d ' ')
  [ -n "$list" ] && [ "$(dd if="$1" bs=1 skip="$list" count=4 2>/dev/null)" = List ] || return 1
  count=$(od -An -t u4 --endian=little -j $((list + 4)) -N 4 "$1" | tr -d ' ')
  for ((i = 0; i < count; i++)); do
    at=$((list + 8 + 20 * i))
    case $(dd if="$1" bs=1 skip="$at" count=4 2>/dev/null) in
      Comp | Cont) od -An -t u8 --endian=little -j $((at + 4)) -N 8 "$1" | tr -d ' ' ;;
    esac
  done
}
set_switch() { # <chunk file> <byte>: writes the switch as that uint32 in every plug-in state
  local at states
  states=$(plugin_states "$1") && [ -n "$states" ] || return 1
  for at in $states; do
    printf '%b\0\0\0' "\\x$2" | dd of="$1" bs=1 seek=$((at + switch_offset)) conv=notrunc 2>/dev/null || return 1
  done
}
switch_bytes() { # <chunk file>: the switch's 4 bytes in every plug-in state
  local at
  for at in $(plugin_states "$1"); do
    od -An -t x1 -j $((at + switch_offset)) -N 4 "$1"
  done | tr -d ' \n'
}
base64 -d "$work/state-3.txt" >"$work/project-state.bin"
cp "$work/project-state.bin" "$work/old-state.bin"
if ! [[ "$(switch_bytes "$work/project-state.bin")" =~ ^(00000000)+$ ]]; then
  fail "the old project: no place for randEnum in the saved state (bytes $(switch_bytes "$work/project-state.bin"))"
  exit 1
fi
set_switch "$work/old-state.bin" 01 || { fail "the old project: could not write randEnum on in the state"; exit 1; }
old_chunk=$(base64 -w0 "$work/old-state.bin")
sed -i "s|\\(<chunk[^>]*>\\)[^<]*</chunk>|\\1$old_chunk</chunk>|" "$headless/session.ardour"
grep -qF ">$old_chunk</chunk>" "$headless/session.ardour" ||
  { fail "the old project: the state with randEnum on is not in the session file"; exit 1; }
lua_session old-project 'local function run()
local p = track:nth_plugin(0)
local plugin = p:to_insert():plugin(0)
if plugin:parameter_label('"$switch_index"') ~= "randEnum" then print("OLD no randEnum at '"$switch_index"'") return end
local names = {}
for i = 0, plugin:parameter_count() - 1 do names[#names + 1] = plugin:parameter_label(i) end
print("OLD names " .. table.concat(names, "|"))
local function read()
  local line = ""
  for i = 0, plugin:parameter_count() - 1 do
    line = line .. string.format(" %.9g", ARDOUR.LuaAPI.get_processor_param(p, i, false))
  end
  return line
end
local start = Session:transport_sample()
print("OLD at 0.00 s" .. read())
sample_rolling("OLD", start, start, 1, 8, read)
end
run()'
status=$?
old_log="$work/old-project.log"
[ "$status" -eq 0 ] || fail "Ardour's session with the old project ended with status $status"
if grep -q '^OLD \(no randEnum\|the transport\)' "$old_log"; then
  fail "the old project: $(grep -m1 '^OLD \(no randEnum\|the transport\)' "$old_log")"
else
  project=$(sed 's/^VALUES //' "$work/values-3.txt")
  samples=$(sed -n 's/^OLD at [0-9.]* s //p' "$old_log")
  if [ "$(grep -c . <<<"$samples")" -ne 9 ]; then
    fail "the old project gave $(grep -c . <<<"$samples") samples, not 9"
    tail -20 "$old_log"
  else
    # The first sample that differs, control by control: name, the project's value, Ardour's.
    changed=$(grep -m1 -vxF "$project" <<<"$samples" |
      awk -v project="$project" -v names="$(sed -n 's/^OLD names //p' "$old_log")" '
        { n = split(project, p, " "); split(names, name, "|")
          for (i = 1; i <= n; i++)
            if ($i != p[i] && ++count <= 6) out = out sprintf("%s %s -> %s, ", name[i], p[i], $i) }
        END { if (count) printf "%d controls (%s...)", count, out }')
    if [ -n "$changed" ]; then
      fail "a project whose state holds randEnum on lost its sound when Ardour opened it:" \
        "$(grep -cvxF "$project" <<<"$samples") of 9 samples over 2 s differ from its values," \
        "the first in $changed"
    fi
  fi
fi
# The state Ardour saves then is the project's, but for the switch.
sed -n 's/.*<chunk[^>]*>\(.*\)<\/chunk>.*/\1/p' "$headless/session.ardour" | base64 -d >"$work/old-saved.bin" 2>/dev/null
cp "$work/old-saved.bin" "$work/old-saved-switch-off.bin"
if ! set_switch "$work/old-saved-switch-off.bin" 00; then
  fail "the old project: no plug-in state in the session Ardour saved"
elif ! cmp -s "$work/project-state.bin" "$work/old-saved-switch-off.bin"; then
  fail "the old project: the state Ardour saved differs from the project's in" \
    "$(cmp -l "$work/project-state.bin" "$work/old-saved-switch-off.bin" 2>/dev/null | wc -l) bytes beyond the switch"
fi
[ "$failures" -eq 0 ] || exit 1
echo "headless: a project whose state holds randEnum on opened with its own values and state"

# An action switch held on by an automation lane is pressed once. The lane steps "randEnum"
# (a new random patch) from 0 to 1 a quarter second in and holds 1; Ardour takes the plug-in's
# turning it off (0) into its copy, and the lane's 1 must not press it again in later blocks.
# Several controls the random patch draws are sampled while the lane holds 1: they must have
# changed from before the roll, and then stay put.
lua_session held-switch 'local function run()
local p = track:nth_plugin(0)
local plugin = p:to_insert():plugin(0)
local index = {}
for i = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(i)] = i end
local watched = { "Osc 1 Cents", "Osc2 fine", "Osc3 Cents", "Fil 1 Res", "Fil 2 Res", "Osc1 Mod" }
for _, name in ipairs({ "randEnum", table.unpack(watched) }) do
  if index[name] == nil then print("HELD no parameter", name) return end
end
local function read()
  local line = ""
  for _, name in ipairs(watched) do
    line = line .. string.format(" %.9g", ARDOUR.LuaAPI.get_processor_param(p, index[name], false))
  end
  return line
end
local rate = Session:nominal_sample_rate()
local start = Session:transport_sample()
local step = start + math.floor(rate / 4)
local al, cl = ARDOUR.LuaAPI.plugin_automation(p, index.randEnum)
cl:add(Temporal.timepos_t(start), 0, false, true)
cl:add(Temporal.timepos_t(step), 1, false, true)
local control = p:to_insert():to_automatable():automation_control(
  Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index.randEnum), false)
control:set_automation_state(ARDOUR.AutoState.Play)
print("HELD before" .. read())
-- From a tenth of a second after the step, samples over two seconds of the lane.
sample_rolling("HELD", start, step + math.floor(rate / 10), 0, 8, read)
end
run()'
status=$?
held_log="$work/held-switch.log"
[ "$status" -eq 0 ] || fail "Ardour's session with the held switch ended with status $status"
if grep -q '^HELD \(no parameter\|the transport\)' "$held_log"; then
  fail "the held switch: $(grep -m1 '^HELD \(no parameter\|the transport\)' "$held_log")"
else
  before=$(sed -n 's/^HELD before //p' "$held_log")
  samples=$(sed -n 's/^HELD at [0-9.]* s //p' "$held_log")
  patches=$(sort -u <<<"$samples" | grep -c .)
  if [ "$(grep -c . <<<"$samples")" -ne 9 ]; then
    fail "the held switch gave $(grep -c . <<<"$samples") samples, not 9"
    tail -20 "$held_log"
  elif grep -qxF "$before" <<<"$samples"; then
    fail "randEnum stepped to 1 by automation drew no patch"
  elif [ "$patches" -ne 1 ]; then
    fail "randEnum held at 1 by automation kept drawing patches: $patches different ones in 9 samples" \
      "over 2 s (one press draws one)"
  fi
  [ "$failures" -eq 0 ] ||
    { echo "  Osc 1 Cents, Osc2 fine, Osc3 Cents, Fil 1 Res, Fil 2 Res, Osc1 Mod:"; grep '^HELD' "$held_log" | sed 's/^HELD /  /'; }
fi
[ "$failures" -eq 0 ] || exit 1
echo "headless: an action switch held on by automation pressed once"

# An edit made to a deactivated instrument is in the saved session. A VST 3 host sets a value
# through the controller and hands it to the processor with its next block, which a
# deactivated plug-in does not get: the state saved meanwhile must hold the edit all the
# same. The plug-in is deactivated (Ardour stops it in its next cycle) and the session saved
# as it is, then four controls of different kinds (a tapered and a linear double, an int, a
# list) are set to values other than theirs and the session saved again, with no block
# between. Ardour keeps its own copy of every value in the session and writes it back on
# opening, before it restores the plug-in's state, so the plug-in's saved state must differ
# from the one before the edits, and every value Ardour reads once the session is opened
# again (the state restored, the plug-in still inactive) and once the plug-in plays again
# must be the edit's, to within 1e-3 (times the value's size above 1: the volt/octave
# taper's fast ways there and back differ by about 1e-4). In VST 2 Ardour writes the values
# to the plug-in itself, which hands them to its processor when asked for its state while
# suspended. No lane plays here: the held switch's lane is turned off first.
# Per control two values far apart (plain in VST 3, normalized in VST 2): the one farther
# from the control's value is set.
case $format in
  vst3) edits='{ { "Attack", 0.05, 2.5 }, { "Fil 1 Res", 0.2, 0.8 }, { "Osc2 Oct", -1, 1 }, { "Filter 1 Type Enum", 2, 6 } }' ;;
  vst2) edits='{ { "Attack", 0.25, 0.75 }, { "Fil 1 Res", 0.2, 0.8 }, { "Osc2 Oct", 0.25, 0.75 }, { "Filter 1 Type Enum", 0.25, 0.75 } }' ;;
esac
lua_session inactive-edit 'local function run()
local p = track:nth_plugin(0)
local insert = p:to_insert()
local plugin = insert:plugin(0)
local index = {}
for i = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(i)] = i end
local edits = '"$edits"'
for _, edit in ipairs(edits) do
  if index[edit[1]] == nil then print("EDIT no parameter", edit[1]) return end
end
for i = 0, plugin:parameter_count() - 1 do
  local control = insert:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
  if not control:isnil() then control:set_automation_state(ARDOUR.AutoState.Off) end
end
-- A cycle begun after this sees the plug-in inactive and does not run it; the one under way
-- may, and has ended once the engine has processed three more blocks.
p:deactivate()
local after = AudioEngine:processed_samples() + 3 * Session:get_block_size()
while AudioEngine:processed_samples() < after do
  if now() > deadline then print("EDIT the engine processed nothing") return end
  ARDOUR.LuaAPI.usleep(10000)
end
Session:save_state("inactive", false, false, false, false, false)
for _, edit in ipairs(edits) do
  local i = index[edit[1]]
  local before = ARDOUR.LuaAPI.get_processor_param(p, i, false)
  local value = math.abs(edit[2] - before) > math.abs(edit[3] - before) and edit[2] or edit[3]
  local set = ARDOUR.LuaAPI.set_processor_param(p, i, value)
  print(string.format("EDIT %s|%.9g|%.9g|%.9g|%s", edit[1], before, value,
    ARDOUR.LuaAPI.get_processor_param(p, i, false), tostring(set)))
end
end
run()'
status=$?
edit_log="$work/inactive-edit.log"
[ "$status" -eq 0 ] || fail "Ardour's session with the inactive edit ended with status $status"
chunk_of() { sed -n 's/.*<chunk[^>]*>\(.*\)<\/chunk>.*/\1/p' "$1"; }
edited=$(sed -n 's/^EDIT \(.*|.*|.*|.*|.*\)$/\1/p' "$edit_log")
if grep -q '^EDIT \(no parameter\|the engine\)' "$edit_log"; then
  fail "the inactive edit: $(grep -m1 '^EDIT \(no parameter\|the engine\)' "$edit_log")"
elif [ "$(grep -c . <<<"$edited")" -ne 4 ] || grep -qv '|true$' <<<"$edited"; then
  fail "Ardour could not set the four controls of the deactivated plug-in:" \
    "$(tr '\n' ' ' <<<"$edited")"
  tail -20 "$edit_log"
elif ! grep '<Processor [^>]*name="Zarn_0_9_1"' "$headless/session.ardour" | grep -q 'active="0"'; then
  fail "the inactive edit: Ardour saved the plug-in active"
else
  # name|before|set|as Ardour reads it then; each must differ from before and read as set.
  off='function off(a, b) { d = a - b; if (d < 0) d = -d; s = b < 0 ? -b : b; return d > 1e-3 * (s > 1 ? s : 1) }'
  taken=$(awk -F'|' "$off"'
    !off($2, $3) || off($4, $3) { printf "%s %s -> %s (read %s), ", $1, $2, $3, $4 }' <<<"$edited")
  [ -z "$taken" ] || fail "Ardour did not take the edits of the deactivated plug-in: $taken"
  inactive_chunk=$(chunk_of "$headless/inactive.ardour")
  edited_chunk=$(chunk_of "$headless/session.ardour")
  [ -n "$inactive_chunk" ] && [ -n "$edited_chunk" ] || fail "the inactive edit: no plug-in state in the saved session"
  names=$(cut -d'|' -f1 <<<"$edited" | sed 's/.*/"&"/' | paste -sd,)
  lua_session inactive-edit-reopen 'local function run()
local p = track:nth_plugin(0)
local plugin = p:to_insert():plugin(0)
local index = {}
for i = 0, plugin:parameter_count() - 1 do index[plugin:parameter_label(i)] = i end
local names = { '"$names"' }
local function read()
  local line = ""
  for _, name in ipairs(names) do
    line = line .. string.format(" %.9g", ARDOUR.LuaAPI.get_processor_param(p, index[name], false))
  end
  return line
end
print("REOPEN opened" .. read())
-- The plug-in plays again: a quarter second of rolling.
p:activate()
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
if not reach(Session:transport_sample() + math.floor(Session:nominal_sample_rate() / 4)) then
  print("REOPEN the transport did not roll")
else
  print("REOPEN rolled" .. read())
end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
end
run()'
  status=$?
  reopen_log="$work/inactive-edit-reopen.log"
  [ "$status" -eq 0 ] || fail "Ardour's session reopening the inactive edit ended with status $status"
  [ "$edited_chunk" != "$inactive_chunk" ] ||
    fail "the plug-in's saved state is the same as before the edits of the deactivated plug-in" \
      "($(awk -F'|' '{ printf "%s%s %s -> %s", (NR > 1 ? ", " : ""), $1, $2, $3 }' <<<"$edited"))"
  if grep -q '^REOPEN the' "$reopen_log"; then
    fail "reopening the inactive edit: $(grep -m1 '^REOPEN the' "$reopen_log")"
  else
    for when in opened rolled; do
      read_line=$(sed -n "s/^REOPEN $when //p" "$reopen_log")
      lost=$(awk -F'|' -v read_line="$read_line" "$off"'
        BEGIN { split(read_line, value, " ") }
        { if (!(NR in value) || off(value[NR], $4)) printf "%s set %s (was %s), reads %s; ", $1, $4, $2, NR in value ? value[NR] : "nothing" }' <<<"$edited")
      case $when in
        opened) what="opened (the plug-in's state restored, still inactive)" ;;
        rolled) what="played again (active, rolling)" ;;
      esac
      [ -z "$lost" ] || fail "edits made to the deactivated plug-in are lost once the session is $what: ${lost%; }"
    done
  fi
fi
[ "$failures" -eq 0 ] || exit 1
echo "headless: edits made to the deactivated plug-in and saved with no block between reopened as set"
[ "$headless_only" = yes ] && exit 0

# The GUI offers no dummy backend: a JACK server of our own on its dummy driver, started
# again if it does not come up; a JACK tool crashing meanwhile does not end the check.
# shellcheck source=tools/hosts/jack-server.sh
source "$(dirname "${BASH_SOURCE[0]}")/jack-server.sh"
ardour_pid=""
stop_ardour() {
  local i
  [ -n "$ardour_pid" ] || return 0
  kill "$ardour_pid" 2>/dev/null
  for ((i = 0; i < 100; i++)); do
    ardour_alive || break
    sleep 0.1
  done
  kill -KILL "$ardour_pid" 2>/dev/null
  wait "$ardour_pid" 2>/dev/null
  ardour_pid=""
}
cleanup() {
  stop_ardour
  stop_jack
}
trap cleanup EXIT
skip() { # Ardour is installed: not driving it fails the check, never skips it
  echo "FAIL: could not drive Ardour: $*"
  exit 1
}
# On a loaded machine the JACK server has now and then closed Ardour's connection while the
# plug-in was added (its log shows requests it could not read): Ardour then opens no editor.
# Ardour and the server then start again (start_again).
jack_halted() { grep -q 'JACK HALTED' "$work/ardour.log"; }
: >"$work/jackd.log"

# Every step below waits on what Ardour shows, with generous deadlines, and repeats a click
# only once it is plain that Ardour did not take it: a loaded machine makes the check slower,
# never wrong. The places clicked are those of Ardour 7.3's windows without a window manager.
wait_until() { # <seconds> <command...>: polls the command until it holds or Ardour is gone
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] && ardour_alive || return 1
    sleep 0.5
  done
}
shown() { [ -n "$(window_named "$1")" ]; }
hidden() { [ -z "$(window_named "$1")" ]; }
# Ardour's notices have no title ("Engine I/O device has changed", a memory-lock warning).
notices() {
  local w
  for w in $(xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null); do
    [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] &&
      [ "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')" != 1600x1000 ] && echo "$w"
  done
}
no_notice() { [ -z "$(notices)" ]; }
unmapped() { ! xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null | grep -qx "$1"; }
window_width() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
width_differs() { [ "$(window_width "$1")" != "$2" ]; }
# Opens a menu of the main window's menu bar and picks an item; tries again if no window came.
menu_item() { # <menu x> <item x> <item y> <window name regex>
  local try
  for try in 1 2 3; do
    xdotool mousemove "$1" 12 click 1
    wait_until 15 shown '^Ardour$' || { xdotool key Escape; continue; } # the menu's popup
    xdotool mousemove "$2" "$3" click 1
    wait_until 30 shown "$4" && return 0
    xdotool key Escape
  done
  return 1
}

# The setup dialog: Audio System JACK (its page is wider than the first one), then Connect.
# Ardour's notices are answered with Return.
first_setup_width=""
choose_jack() {
  local setup
  setup=$(window_named 'Audio/MIDI Setup')
  [ -n "$first_setup_width" ] || first_setup_width=$(window_width "$setup")
  if ! width_differs "$setup" "$first_setup_width"; then
    xdotool mousemove 806 358 click 1
    wait_until 15 shown '^Ardour$' || return 0 # no popup yet: the caller comes back
    xdotool mousemove 759 380 click 1
    wait_until 20 width_differs "$setup" "$first_setup_width" || return 0
    sleep 0.5
  fi
  xdotool mousemove --window "$setup" 565 351 click 1 # Connect to JACK
  wait_until 60 hidden 'Audio/MIDI Setup'
}
# A JACK server, then Ardour on the session up to its main window.
start_ardour() {
  local deadline=$((SECONDS + 180)) notice
  start_jack "$work/jackd.log" || { tail -20 "$work/jackd.log"; skip "no JACK server came up"; }
  ardour -n -a "$work/session/session.ardour" >"$work/ardour.log" 2>&1 &
  ardour_pid=$!
  first_setup_width=""
  until shown '^\*?session - Ardour$' && no_notice; do
    ardour_alive || { fail "Ardour died starting"; tail -30 "$work/ardour.log"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { shot no-main-window; visible_windows; skip "no main window"; }
    if shown 'Audio/MIDI Setup'; then
      choose_jack
    elif [ -n "$(notices)" ]; then
      notice=$(notices | head -1)
      xdotool key Return
      wait_until 10 unmapped "$notice"
    fi
    sleep 0.5
  done
}
start_ardour

# Window > Plugin Manager > Discover New/Updated: finds ~/.vst3/Zarn.vst3 (and the library
# inside for VST 2). The scan shows its own window and writes its log when done.
menu_item 298 341 379 'Plugin Manager' || { shot no-plugin-manager; skip "no Plugin Manager"; }
pm=$(window_named 'Plugin Manager')
scan_log="$HOME/.config/ardour7/plugin_metadata/scan_log"
touch "$work/scan-start"
scanned() { [ "$scan_log" -nt "$work/scan-start" ] && hidden 'Scanning for plugins'; }
for try in 1 2 3; do
  xdotool mousemove --window "$pm" 110 349 click 1
  wait_until 20 eval 'shown "Scanning for plugins" || scanned' && break
done
wait_until 120 scanned && [ -n "$(ls "$HOME"/.cache/ardour7/vst/ 2>/dev/null)" ] ||
  { shot no-scan; skip "no plug-in scan"; }
xdotool windowunmap "$pm"
wait_until 10 hidden 'Plugin Manager'

# Window > Scripting: add the plug-in to the track (unless there), save, show the Mixer, and
# last write the Master knob's value as Ardour reads it to knob.txt. Running it again after
# the knob is turned reads the value again.
knob_index=118 # masterVoldB
open_lua() {
  menu_item 298 321 423 'Lua' || { shot no-scripting; skip "no scripting window"; }
  lua=$(window_named 'Lua')
  xdotool windowmove "$lua" 900 500
  wait_until 10 eval '[ "$(xdotool getwindowgeometry "$lua" | sed -n "s/.*Position: \([0-9,]*\).*/\1/p")" = 900,500 ]'
  xdotool mousemove 1100 600 click 1
  xdotool type --delay 2 'local value = nil; do local t = Session:route_by_name("Zarn"); local z = nil; local i = 0; repeat local q = t:nth_plugin(i); if not q:isnil() and q:name() == "Zarn_0_9_1" then z = q end; i = i + 1 until q:isnil(); if z == nil then local p = ARDOUR.LuaAPI.new_plugin(Session, "Zarn_0_9_1", ARDOUR.PluginType.'"$lua_type"', ""); if p:isnil() then print("RESULT no plugin") else print("RESULT add", t:add_processor_by_index(p, 0, nil, true)); print("RESULT params", p:to_insert():plugin(0):parameter_count()); z = p end end; if z ~= nil then value = ARDOUR.LuaAPI.get_processor_param(z, '"$knob_index"', false) end end; collectgarbage(); Session:save_state("", false, false, false, false, false); Editor:access_action("Common", "show-mixer"); if value ~= nil then local f = io.open("'"$work/knob.txt"'", "a"); f:write(string.format("%.9g\n", value)); f:close() end'
}
knob_lines() { wc -l 2>/dev/null <"$work/knob.txt" || echo 0; }
# Now and then Ardour asks whether to replace an instrument already on the track (one it
# added on its own): Cancel (Escape) keeps that one. The dialog would hold every later click.
other_dialog() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowname "$w" 2>/dev/null | grep -qvE '^\*?(session - (Lua - )?Ardour|Ardour)$' && echo "$w"
  done
}
lua_done() { # <lines>: the script wrote its line, or a dialog waits for an answer
  [ "$(knob_lines)" -gt "$1" ] && return 0
  [ -z "$(other_dialog)" ] && return 1
  echo "a dialog while the script runs:"
  visible_windows
  shot dialog-after-add
  xdotool key Escape
  sleep 1
  return 1
}
run_lua() { # clicks Run, again only if the script wrote nothing in a minute
  local lines try
  lines=$(knob_lines)
  for try in 1 2 3; do
    xdotool windowraise "$lua"
    xdotool mousemove 918 847 click 1
    wait_until 60 lua_done "$lines" && return 0
  done
  return 1
}
add_plugin() {
  open_lua
  run_lua || { ardour_alive || { fail "Ardour died adding the plug-in"; exit 1; }; shot no-lua-run; skip "the script did not run"; }
}
# Ardour halted by JACK: both start again, once, on the saved session, which holds the plug-in.
restarted=no
start_again() {
  [ "$restarted" = no ] || skip "JACK closed Ardour's connection again"
  restarted=yes
  echo "JACK closed Ardour's connection: the server and Ardour start again; the end of JACK's log:"
  grep -v 'Unknown request' "$work/jackd.log" | tail -5
  shot jack-halted
  stop_ardour
  mv "$work/ardour.log" "$work/ardour-halted.log"
  stop_jack
  start_ardour
  add_plugin
}
add_plugin
jack_halted && start_again
grep -q "type=\"$session_type\"" "$work/session/session.ardour" || fail "the saved session holds no $format plug-in"
shot added

# In the Mixer, Ctrl + right click on the plug-in in the strip opens its editor: Ardour's edit
# gesture is one button press, where a double click is two that a loaded machine may split.
# Where the strip and its entry lie depends on fonts and on the width of Ardour's status
# texts, so the entry is found by its colour (a pre-fader plug-in's red-brown) in a
# screenshot: the first run of rows with 50 or more such pixels left of the Lua window.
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
# A selected entry has other colours: a later try may press where the entry was found before.
entry_found() {
  local found
  found=$(plugin_entry) && [ -n "$found" ] && entry=$found
}
editor_name='^Zarn: Zarn_0_9_1'
# The gesture toggles the editor: a window that exists but is unmapped was opened and closed
# again, and the next press shows it; with no window at all, the press was not taken.
editor_exists() { [ -n "$(xdotool search --name "$editor_name" 2>/dev/null | head -1)" ]; }
opened=no
entry=""
for try in 1 2 3; do
  if shown '^Ardour$'; then # a menu left open would take the press
    xdotool key Escape
    wait_until 10 hidden '^Ardour$'
  fi
  wait_until 30 entry_found || [ -n "$entry" ] || {
    shot "no-entry-try$try"
    echo "no plug-in entry in the mixer (try $try); visible windows:"
    visible_windows
    continue
  }
  echo "the plug-in's entry in the mixer strip at $entry"
  xdotool mousemove $entry
  sleep 0.3
  xdotool keydown Control_L mousedown 3
  sleep 0.1
  xdotool mouseup 3 keyup Control_L
  if wait_until 60 eval 'shown "$editor_name" || jack_halted' && shown "$editor_name"; then
    opened=yes
    break
  fi
  shot "no-editor-try$try"
  echo "no editor window after try $try ($(editor_exists && echo "one unmapped" || echo "none at all")); visible windows:"
  visible_windows
  ardour_alive || break
  if jack_halted; then
    start_again
    entry=""
  fi
done
if [ "$opened" = yes ]; then
  editor=$(window_named "$editor_name")
  # A drawn editor has many colours; a window left black or grey has few.
  editor_colours() { colours=$(import -window "$editor" -format '%k' info: 2>/dev/null || echo 0); }
  drawn() { editor_colours && [ "${colours:-0}" -gt 50 ]; }
  wait_until 30 drawn
  shot editor-open
  geometry=$(xdotool getwindowgeometry "$editor" | sed -n 's/.*Geometry: //p')
  echo "editor window $geometry at $(xdotool getwindowgeometry "$editor" | sed -n 's/.*Position: \([0-9,]*\).*/\1/p')"
  # Ardour's window holds its toolbar above our 810x560 editor (its generic view is wider).
  [ "${geometry%x*}" -eq 810 ] && [ "${geometry#*x}" -ge 560 ] || fail "the editor window is $geometry"
  echo "editor colours: $colours"
  [ "${colours:-0}" -gt 50 ] || fail "the editor shows $colours colours: not drawn"
  # Turn the Master knob up as a hand does: press, hold, a few small moves with pauses,
  # release (places in Ardour's window, whose top 34 rows are its toolbar). Then Ardour must
  # read a higher value than before.
  xdotool mousemove --window "$editor" 762 535
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove_relative 0 -6
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  # The editor's events and the Run click reach Ardour's main loop by different ways: a
  # loaded one may run the script first, so a value not yet moved is read again.
  before=$(tail -1 "$work/knob.txt")
  after=""
  for _ in 1 2 3; do
    sleep 1
    run_lua || break
    after=$(tail -1 "$work/knob.txt")
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > a) }' && break
  done
  if [ -z "$after" ]; then
    fail "no value of the Master knob after the drag"
  else
    echo "the Master knob as Ardour reads it: $before before the drag, $after after"
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > a) }' ||
      fail "the drag did not turn the Master knob up (Ardour reads $before before, $after after)"
  fi
  # Open and dismiss the oscillator 2 menu.
  xdotool windowraise "$editor"
  xdotool mousemove --window "$editor" 322 56 click 1
  sleep 1
  shot menu-open
  xdotool key Escape
  sleep 1
  # A double click on the plug-in again, with the editor moved aside, only raises it.
  xdotool windowmove "$editor" 0 620
  sleep 1
  xdotool mousemove $entry click --repeat 2 --delay 80 1
  sleep 2
  ardour_alive || fail "Ardour died raising the editor"
  shot editor-moved
elif ardour_alive; then
  # Ardour lives and opened no window at all: its mixer did not take the clicks.
  echo "the end of Ardour's log:"
  tail -30 "$work/ardour.log"
  skip "no editor window after three presses on the plug-in"
else
  fail "Ardour died opening the editor"
fi
ardour_alive || fail "Ardour is gone"
grep -E 'X Window System error|BadWindow|BadDrawable|BadMatch' "$work/ardour.log" && fail "X errors in Ardour's log"
echo "screenshots in $work/shots"
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
