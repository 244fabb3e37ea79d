#!/usr/bin/env bash
# Runs every benchmark in bench/; each prints our figure beside its anchor measured in the same run.
set -uo pipefail
BUILD_DIR=${1:-build}
SCRATCH=$(mktemp -d /tmp/quovantero-bench.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
export QUOVANTERO_ROOT="$SCRATCH/root" QT_QPA_PLATFORM=offscreen
status=0
shopt -s nullglob
for b in "$BUILD_DIR"/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
