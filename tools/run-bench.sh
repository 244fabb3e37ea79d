#!/usr/bin/env bash
# Runs every benchmark in bench/; each prints our figure beside its anchor measured in the same run.
# The playback, start-up and idle-program benchmarks show windows, so they run on a private Xvfb that ends with
# this script.
set -uo pipefail
BUILD_DIR=${1:-build}
SCRATCH=$(mktemp -d /tmp/quovantero-bench.XXXXXX)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
export QUOVANTERO_ROOT="$SCRATCH/root" QT_QPA_PLATFORM=offscreen
status=0
shopt -s nullglob
display=""
for b in "$BUILD_DIR"/bench/bench_*; do
  echo "== $(basename "$b")"
  if [[ $(basename "$b") == bench_playback* || $(basename "$b") == bench_startup* || $(basename "$b") == bench_idle_program* ]]; then
    if [ -z "$display" ] && command -v Xvfb >/dev/null; then
      display=$(( 500 + RANDOM % 400 ))
      Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$SCRATCH/xvfb.log" 2>&1 &
      PIDS+=($!)
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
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
