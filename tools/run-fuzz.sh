#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on its seed corpus (fuzz/corpus/<target>).
set -uo pipefail
BUILD_DIR=${1:-build-fuzz}
SECONDS_EACH=${2:-60}
status=0
shopt -s nullglob
for f in "$BUILD_DIR"/fuzz/fuzz_*; do
  name=$(basename "$f")
  work=$(mktemp -d /tmp/quovantero-fuzz.XXXXXX)
  seeds="fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "== $name for ${SECONDS_EACH}s"
  "$f" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 "$work" || status=1
  rm -rf "$work"
done
exit $status
