#!/usr/bin/env bash
# Builds and runs the benchmark suite once and writes its figures into README.md, between
# the markers <!-- bench:begin --> and <!-- bench:end --> (added under "## Benchmarks" at
# the end when missing). Nothing else in the README is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" python3

build=${ZARN_BENCH_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_suite bench_editor Zarn --parallel "$(nproc)"

json="$build/bench-suite.json"
"$build/bench/suite/bench_suite" --benchmark_out="$json" --benchmark_out_format=json
# The real-time multiples and the instance times move most with what else the machine runs:
# the median of five (the first instance is the process's first, so it is measured once).
repeated_json="$build/bench-repeated.json"
"$build/bench/suite/bench_suite" --benchmark_filter='Sound|SweptLevel|SecondInstance|InstanceAfterAllClosed' \
  --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$repeated_json" --benchmark_out_format=json
# The editor's figures need the bundle's resources, which the module target builds.
editor_json="$build/bench-editor.json"
"$build/bench/editor/bench_editor" --benchmark_out="$editor_json" --benchmark_out_format=json

# the machine's cores, not the ones a pinned run may use
machine="$(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc --all) cores"
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
compiler="$("${compiler:-c++}" --version | head -n 1)"
if grep -q '^ZARN_PGO:BOOL=ON' "$build/CMakeCache.txt"; then
  compiler="$compiler, engine optimised with profiles (cmake/ProfileGuided.cmake)"
fi

python3 - "$json" README.md "$machine" "$compiler" "$editor_json" "$repeated_json" <<'PY'
import json, sys, datetime
path, readme, machine, compiler, editor_path, repeated_path = sys.argv[1:7]
runs = {}
for source in (path, editor_path):
    runs.update({b["run_name"]: b for b in json.load(open(source))["benchmarks"]
                 if b.get("run_type", "iteration") == "iteration"})
runs.update({b["run_name"]: b for b in json.load(open(repeated_path))["benchmarks"]
             if b.get("aggregate_name") == "median"})
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def ms(name):
    b = runs[name]
    return b["cpu_time"] * scale[b["time_unit"]]

def rt(name):
    # below 100x a tenth shows which side of a target a figure lies
    x = runs[name]["x_realtime"]
    return ("%.0fx" if x >= 100 else "%.1fx") % x

def us(name):
    return "%.1f µs" % (ms(name) * 1e3)

first = next(n for n in runs if n.startswith("FirstInstance"))
memory = next(n for n in runs if n.startswith("MemoryPerInstance"))
held = next(n for n in runs if n.startswith("HeldChord30s"))
tails = next(n for n in runs if n.startswith("ReleaseTails30s"))
held12 = next(n for n in runs if n.startswith("HeldChord12Voices30s"))
silence = next(n for n in runs if n.startswith("SilenceAfterTails30s"))
rows = [
    ("Light sound (start-up), 1 / 4 / 12 voices, real-time multiple",
     " / ".join(rt("LightSound/%d" % v) for v in (1, 4, 12)), ">= 250x at 4, >= 100x at 12 voices"),
    ("Heavy sound (3 slots, 2 filters, chorus, delay, 5 routes), 1 / 4 / 12 voices",
     " / ".join(rt("HeavySound/%d" % v) for v in (1, 4, 12)), ">= 25x at 12 voices (33x the goal)"),
    ("Heavy sound, 12 voices, notes together / 0.1 s apart: filter 2 a ladder; a comb",
     "; ".join(" / ".join(rt("HeavySoundAt12/comb:%d/apart:%d" % (c, a)) for a in (0, 1)) for c in (0, 1)),
     ">= 25x in each"),
    ("Twelve held voices, oscillator 1's volume swept at 4 Hz (one point per block) / held still",
     "%.2f" % (ms("SweptLevel/swept:1") / ms("SweptLevel/swept:0")), "<= 1.3"),
    ("First instance created (tables built)", "%.1f ms" % ms(first), ""),
    ("Second instance created", "%.2f ms" % ms("SecondInstance"), "< 1 ms"),
    ("Instance created after every earlier one was destroyed", "%.2f ms" % ms("InstanceAfterAllClosed"),
     "< 1 ms"),
    ("Memory per instance (heap and its own mappings, beside the shared tables)", "%.1f MB" % runs[memory]["MB"], ""),
    ("One apply-all update", us("ApplyAllUpdate"), "< 20 µs"),
    ("One 256-frame block carrying a change of all 130 controls", us("EveryControlInOneBlock"), ""),
    ("getState", us("GetState"), ""),
    ("setState", us("SetState"), ""),
    ("30 s of release tails / 30 s of a held chord (chorus and delay on)",
     "%.2f" % (ms(tails) / ms(held)), "<= 1"),
    ("Editor opened (description parsed, views built and bound, first frame drawn; images decoded)",
     "%.1f ms" % ms("BM_EditorOpen"), "< 150 ms"),
    ("Editor idle tick with nothing to redraw", us("BM_EditorIdleTickNothingDirty"), ""),
    ("30 s of silence after the tails / 30 s of twelve held voices (chorus and delay on)",
     "%.1f %%" % (100.0 * ms(silence) / ms(held12)), "< 2 %"),
]
lines = [
    "Measured by `scripts/bench-table.sh` (Google Benchmark, `bench/suite` and `bench/editor`) in one run "
    "(the real-time multiples and the times of later instances: the median of five repetitions): "
    "one core, 44.1 kHz, audio through the VST 3 adapter in 256-frame blocks, CPU time.",
    "",
    "- Machine: %s" % machine,
    "- Compiler: %s" % compiler,
    "- Date: %s" % datetime.date.today().isoformat(),
    "",
    "| Figure | Measured | Target |",
    "|---|---|---|",
] + ["| %s | %s | %s |" % row for row in rows]
section = "<!-- bench:begin -->\n" + "\n".join(lines) + "\n<!-- bench:end -->"

text = open(readme).read()
begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
if begin in text and end in text:
    text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n## Benchmarks\n\n" + section + "\n"
open(readme, "w").write(text)
print(section)
PY
