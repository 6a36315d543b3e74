#!/usr/bin/env bash
# The real-host checks' JACK start (tools/hosts/jack-server.sh) with stand-ins early on PATH:
# a jack_wait that crashes its first calls, a jackd that crashes on its first start, and one
# that never answers. The start must come through the first two and give up on the last.
# Usage: jack-server-start.sh <tools/hosts/jack-server.sh>
set -uo pipefail
helper=$1
for tool in jackd jack_wait jack_lsp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
real_jackd=$(command -v jackd)
real_jack_wait=$(command -v jack_wait)
scratch=$(mktemp -d)
stand_ins="$scratch/bin"
mkdir -p "$stand_ins"
# shellcheck source=tools/hosts/jack-server.sh
source "$helper"
trap 'stop_jack; rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# <tool> <real tool> <calls to crash> [never]: a stand-in that crashes (SIGSEGV) on its first
# calls, then runs the real tool; with "never", it then stands without ever answering.
stand_in() {
  cat >"$stand_ins/$1" <<EOF
#!/usr/bin/env bash
calls=\$(( \$(cat "$scratch/$1.calls" 2>/dev/null || echo 0) + 1 ))
echo "\$calls" >"$scratch/$1.calls"
[ "\$calls" -le $3 ] && kill -SEGV \$\$
[ "${4:-}" = never ] && exec sleep 600
exec "$2" "\$@"
EOF
  chmod +x "$stand_ins/$1"
}
calls() { cat "$scratch/$1.calls" 2>/dev/null || echo 0; }
reset() {
  rm -f "$stand_ins"/* "$scratch"/*.calls "$scratch/jackd.log"
}

echo "== jack_wait crashes on its first three calls"
reset
stand_in jack_wait "$real_jack_wait" 3
stand_in jackd "$real_jackd" 0
if PATH="$stand_ins:$PATH" start_jack "$scratch/jackd.log"; then
  [ "$(calls jack_wait)" -ge 4 ] || fail "jack_wait was called $(calls jack_wait) times"
  [ "$(calls jackd)" -eq 1 ] || fail "the server was started $(calls jackd) times"
  JACK_NO_START_SERVER=1 jack_lsp 2>/dev/null | grep -q '^system:playback_1$' ||
    fail "the server started does not answer jack_lsp"
  grep -q 'status 139' "$scratch/jackd.log" || fail "no crash in the log"
  echo "ok:   the server answered after $(calls jack_wait) calls of jack_wait"
else
  fail "no server"
  cat "$scratch/jackd.log"
fi
stop_jack

echo "== jackd crashes on its first start"
reset
stand_in jackd "$real_jackd" 1
if PATH="$stand_ins:$PATH" start_jack "$scratch/jackd.log"; then
  [ "$(calls jackd)" -eq 2 ] || fail "the server was started $(calls jackd) times, not twice"
  JACK_NO_START_SERVER=1 jack_lsp 2>/dev/null | grep -q '^system:playback_1$' ||
    fail "the server started does not answer jack_lsp"
  echo "ok:   the second start answered"
else
  fail "no server"
  cat "$scratch/jackd.log"
fi
stop_jack

echo "== jackd never answers"
reset
stand_in jackd "$real_jackd" 0 never
started=$SECONDS
if JACK_START_SECONDS=2 JACK_START_TRIES=2 PATH="$stand_ins:$PATH" start_jack "$scratch/jackd.log"; then
  fail "a server that never answers was taken as started"
else
  [ "$(calls jackd)" -eq 2 ] || fail "jackd was started $(calls jackd) times, not 2"
  [ -z "$jack_pid" ] || fail "the last server was not stopped"
  pgrep -f "^sleep 600$" -P $$ >/dev/null && fail "a stand-in server is left running"
  echo "ok:   gave up after 2 starts in $((SECONDS - started)) s"
fi

[ "$failures" -eq 0 ] && echo PASS
