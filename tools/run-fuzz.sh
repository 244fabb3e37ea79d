#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on a copy of its seed corpus (fuzz/corpus/<target>).
# A crash, a sanitizer report, a leak, an input that takes over 10 s (a hang) or over 2 GB fails the
# run; the input is kept in <build>/fuzz-findings/ and named in the output.
set -uo pipefail
BUILD_DIR=${1:-build-fuzz}
SECONDS_EACH=${2:-60}
findings="$BUILD_DIR/fuzz-findings"
mkdir -p "$findings"
work=""
trap '[ -n "$work" ] && rm -rf "$work"' EXIT
failed=()
shopt -s nullglob
targets=("$BUILD_DIR"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $BUILD_DIR/fuzz" >&2
  exit 1
fi
for f in "${targets[@]}"; do
  name=$(basename "$f")
  work=$(mktemp -d /tmp/quovantero-fuzz.XXXXXX)
  seeds="fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "== $name for ${SECONDS_EACH}s"
  if ! "$f" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$name-" "$work"; then
    failed+=("$name")
  fi
  rm -rf "$work"
  work=""
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $findings/)" >&2
  exit 1
fi
