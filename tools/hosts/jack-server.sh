# shellcheck shell=bash
# A JACK server of our own on the dummy driver, for the real-host checks (sourced, bash).
# On a very busy machine JACK's client tools have crashed while the server was starting, and
# a server may fail to come up or die early: the start polls the server with short client
# calls, any of which may crash, fail or hang without ending the wait, under an overall
# deadline, and starts the server again (under a new name) a bounded number of times.
#   start_jack <log file>: sets jack_pid, exports JACK_DEFAULT_SERVER; 1 if no server came up
#   stop_jack: stops the server started last
# JACK_START_SECONDS (default 30) is each start's deadline, JACK_START_TRIES (default 3) the
# number of starts.
jack_pid=""
jack_starts=0

# The server answers a client. A client tool's crash or failure is only a "not yet".
jack_answers() {
  local answer status
  answer=$( (JACK_NO_START_SERVER=1 timeout 10 jack_wait -c) 2>>"$jack_log")
  status=$?
  [ "$status" -eq 0 ] || echo "jack_wait -c ended with status $status; asking again" >>"$jack_log"
  [ "$answer" = running ]
}

stop_jack() {
  local pid=$jack_pid i
  jack_pid=""
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

start_jack() { # <log file>
  local tries=${JACK_START_TRIES:-3} seconds=${JACK_START_SECONDS:-30} try deadline
  jack_log=$1
  for ((try = 1; try <= tries; try++)); do
    # A server that crashed may leave its name taken: every start has a name of its own.
    jack_starts=$((jack_starts + 1))
    export JACK_DEFAULT_SERVER="zarn-check-$$-$jack_starts"
    echo "== start $try: jackd -n $JACK_DEFAULT_SERVER" >>"$jack_log"
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >>"$jack_log" 2>&1 &
    jack_pid=$!
    deadline=$((SECONDS + seconds))
    while kill -0 "$jack_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
      jack_answers && kill -0 "$jack_pid" 2>/dev/null && return 0
      sleep 0.2
    done
    if kill -0 "$jack_pid" 2>/dev/null; then
      echo "the JACK server gave no answer in $seconds s (start $try of $tries)"
    else
      echo "the JACK server ended while starting (start $try of $tries)"
    fi
    stop_jack
  done
  return 1
}
