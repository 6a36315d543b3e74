#!/usr/bin/env bash
# Measures the working tree against an earlier revision, side by side in one run: this
# machine's speed moves by half between states, so a change's worth is a ratio of two builds
# timed in alternating rounds on one core, never two figures taken apart.
#
#   scripts/bench-compare.sh [--readme] <revision> [benchmark regex] [rounds] [core]
#
# Both builds take the development configuration (no profiles, see docs/ARCHITECTURE.md):
# the working tree's in build-compare/now, the revision's in a worktree under
# build-compare/<revision>. Prints, per benchmark, each build's lowest and highest time per
# iteration, the median, and the ratio of the medians (earlier / now: above 1 is faster now).
# --readme also writes the figures into README.md as a table, between the markers
# <!-- compare:begin --> and <!-- compare:end --> (nothing else in the README is touched).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
readme=0
if [ "${1:-}" = --readme ]; then
  readme=1
  shift
fi
[ $# -ge 1 ] || { sed -n 4,12p "$0" | sed 's/^# \{0,1\}//'; exit 2; }
rev=$(git rev-parse --short "$1")
filter=${2:-'LightSound/(1|4|12)$|HeavySound/(1|4|12)$|EveryControlInOneBlock$|ApplyAllUpdate$'}
rounds=${3:-4}
core=${4:-$(($(nproc) - 1))}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
configure_and_build() { # source dir, build dir
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_PGO=OFF "${launcher[@]}" >/dev/null
  cmake --build "$2" --target bench_suite --parallel "$(nproc)" >/dev/null
}

out=$root/build-compare
old_tree=$out/$rev
if [ ! -d "$old_tree/src" ]; then
  mkdir -p "$old_tree"
  git worktree add --quiet --detach "$old_tree/src" "$rev"
fi
configure_and_build "$old_tree/src" "$old_tree/build"
configure_and_build "$root" "$out/now"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((r = 0; r < rounds; ++r)); do
  for build in "$old_tree/build" "$out/now"; do
    name=$([ "$build" = "$out/now" ] && echo now || echo "$rev")
    taskset -c "$core" "$build/bench/suite/bench_suite" --benchmark_filter="$filter" \
      --benchmark_min_time=0.3 --benchmark_format=json 2>/dev/null |
      python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    print(sys.argv[1], b["name"], b["cpu_time"], b["time_unit"])' "$name" >>"$results"
  done
done

python3 - "$results" "$rev" "$rounds" "$core" "$readme" <<'PY'
import re, statistics, sys
path, rev, rounds, core, readme = sys.argv[1:6]
times = {}
units = {}
for line in open(path):
    build, name, value, unit = line.split()
    times.setdefault(name, {}).setdefault(build, []).append(float(value))
    units[name] = unit
print(f"{rounds} alternating rounds on core {core}, CPU time per iteration: lowest-highest (median)")
print(f"{'benchmark':44} {rev:>26} {'now':>26}  ratio")
def cell(values, unit):
    return f"{min(values):.3g}-{max(values):.3g} ({statistics.median(values):.3g}) {unit}"
pairs = [(name, byBuild[rev], byBuild["now"]) for name, byBuild in times.items()
         if rev in byBuild and "now" in byBuild]
for name, old, now in pairs:
    ratio = statistics.median(old) / statistics.median(now)
    print(f"{name:44} {cell(old, units[name]):>26} {cell(now, units[name]):>26}  {ratio:.2f}x")

if readme == "1":
    rows = [f"Measured by `scripts/bench-compare.sh --readme {rev}`: this tree against revision `{rev}`, "
            f"both built without profiles, in {rounds} alternating rounds on one core (CPU time per "
            "iteration: lowest-highest, median in brackets; the ratio of the medians, and of the "
            "lowest times, which a noisy machine moves less; above 1 is faster now).",
            "", f"| Benchmark | `{rev}` | Now | Ratio (medians) | Ratio (lowest) |", "|---|---|---|---|---|"]
    for name, old, now in pairs:
        rows.append(f"| {name} | {cell(old, units[name])} | {cell(now, units[name])} | "
                    f"{statistics.median(old) / statistics.median(now):.2f}x | {min(old) / min(now):.2f}x |")
    block = "<!-- compare:begin -->\n" + "\n".join(rows) + "\n<!-- compare:end -->"
    text = open("README.md").read()
    pattern = re.compile(r"<!-- compare:begin -->.*?<!-- compare:end -->", re.S)
    text = pattern.sub(lambda m: block, text) if pattern.search(text) else text.rstrip("\n") + "\n\n" + block + "\n"
    open("README.md", "w").write(text)
PY
