# What the GUI check scripts share: the display they need, failures counted rather than
# stopping at the first, and the verdict. Sourced; the script sets `set -uo pipefail` itself.

# Skip (77) without an X display: the CTest entries run the scripts under xvfb-run.
require_display() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run under xvfb-run (the CTest entry does when it is installed)"
    exit 77
  fi
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# finish <message>: exit 1 after any failure, else print the message.
finish() {
  [ $failures -eq 0 ] || exit 1
  echo "$1"
}
