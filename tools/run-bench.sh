#!/usr/bin/env bash
# Runs every benchmark in bench/, or only those named after the build folder (e.g. "database");
# each prints our figure beside its anchor measured in the same run. QV_BENCH_STATIONS sets the
# size of the catalogue the database, browser and update benchmarks generate (100,000 by default).
# The playback, start-up, idle-program, memory and long-text benchmarks show windows, so they run on a private Xvfb
# that ends with this script.
set -uo pipefail
BUILD_DIR=${1:-build}
shift || true
ONLY=("$@")
SCRATCH=$(mktemp -d /tmp/quovantero-bench.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
source "$(dirname "$0")/start-xvfb.sh"
source "$(dirname "$0")/start-null-sink.sh"
export QUOVANTERO_ROOT="$SCRATCH/root" QT_QPA_PLATFORM=offscreen
# Qt keeps its runtime files in a private folder of this run, as it would in a session.
export XDG_RUNTIME_DIR="$SCRATCH/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Under the sanitizer build (make bench SANITIZE=1) the benchmarks look for memory errors: the
# web engine's own sized deletes, which it gets wrong inside the library, are not taken for ours,
# and leaks are left to the tests (make test SANITIZE=1), since those seen at a benchmark's exit lie
# in libraries the sanitizer can no longer name once they are unloaded.
export ASAN_OPTIONS="new_delete_type_mismatch=0:detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
shopt -s nullglob
display=""
for b in "$BUILD_DIR"/bench/bench_*; do
  if [ ${#ONLY[@]} -gt 0 ]; then
    wanted=0
    for name in "${ONLY[@]}"; do [ "$(basename "$b")" == "bench_$name" ] && wanted=1; done
    [ $wanted == 1 ] || continue
  fi
  echo "== $(basename "$b")"
  if [[ $(basename "$b") == bench_playback* || $(basename "$b") == bench_startup* || $(basename "$b") == bench_idle_program* || $(basename "$b") == bench_memory* || $(basename "$b") == bench_longtext* ]]; then
    if [ -z "$display" ] && command -v Xvfb >/dev/null; then
      # Room for a bare player's window beside the program's frame (the playback benchmark).
      if start_xvfb "$SCRATCH/xvfb.log" 2560x1600; then
        PIDS+=("$XVFB_PID")
        display=${XVFB_DISPLAY#:}
      fi
      # Sound goes to a null sink of this run, as in the tests, so the players have an output.
      if start_null_sink "$SCRATCH/pulse.log" "$SCRATCH"; then PIDS+=("$NULL_SINK_PID"); fi
    fi
    if [ -n "$display" ]; then
      env -u QT_QPA_PLATFORM DISPLAY=":$display" "$b" --benchmark_counters_tabular=true || status=1
    else
      echo "no Xvfb: skipped"
    fi
    continue
  fi
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
