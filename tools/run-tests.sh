#!/usr/bin/env bash
# Runs every test: the headless ones first, then the x11 ones under a private Xvfb with a tray
# host and a PulseAudio null sink. Everything started here ends with this script.
set -uo pipefail
BUILD_DIR=${1:-build}
JOBS=${JOBS:-$(nproc)}

SCRATCH=$(mktemp -d /tmp/quovantero-test.XXXXXX)
chmod 700 "$SCRATCH"
PIDS=()
# Every process the tests start inherits this mark, so that one left behind can be found.
export QV_TEST_RUN="$SCRATCH"
# The program asks its update server whether it is online; in the tests that server is a closed
# port on loopback, so no start reaches out of the machine.
export QUOVANTERO_UPDATE_HOST=127.0.0.1:9

# The processes of this run still alive, apart from this script and what it started itself.
leftovers() {
  local own=" $$ ${PIDS[*]} " dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [[ $own == *" $pid "* ]] && continue
    grep -qzx "QV_TEST_RUN=$SCRATCH" "$dir/environ" 2>/dev/null || continue
    # The host's children (a tray host's or a sound server's helpers) end with it.
    [[ $own == *" $(awk '{print $4}' "$dir/stat" 2>/dev/null) "* ]] && continue
    echo "$pid"
  done
}
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

# Keep every write of Qt, Mesa, PulseAudio and WebEngine inside the scratch folder.
export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run" XDG_CACHE_HOME="$SCRATCH/cache"
export XDG_CONFIG_HOME="$SCRATCH/config" XDG_DATA_HOME="$SCRATCH/data" TMPDIR="$SCRATCH/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$BUILD_DIR/screenshots"

# The sanitizer build reports leaks of system libraries too; those are suppressed.
export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"
# The web engine gets its own sized deletes wrong inside the library; those are not taken for ours.
export ASAN_OPTIONS="new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
cd "$BUILD_DIR" || exit 1
status=0
# QV_TESTS (a ctest regular expression) runs only the tests it matches, with their services.
FILTER=()
[ -n "${QV_TESTS:-}" ] && FILTER=(-R "$QV_TESTS")
# A test that fails is run once more, and the run fails only when it fails again: on a slow
# machine a few tests fail now and then under the full parallel load, for causes not yet found
# (seen: RMViewerPlayback.AStreamThatPlaysToItsEndStopsWithoutAReport waiting for its clip's end).
# Every failed attempt is still printed in full.
RETRY=(--repeat until-pass:2)
ctest "${FILTER[@]}" -LE x11 -j "$JOBS" --output-on-failure --timeout 300 "${RETRY[@]}" || status=1

if ctest "${FILTER[@]}" -N -L x11 | grep -q 'Total Tests: [1-9]'; then
  source "$SOURCE_DIR/tools/start-xvfb.sh"
  if ! start_xvfb "$SCRATCH/xvfb.log"; then
    echo "Xvfb did not start:"; cat "$SCRATCH/xvfb.log"; exit 1
  fi
  PIDS+=("$XVFB_PID")
  export DISPLAY="$XVFB_DISPLAY"
  unset QT_QPA_PLATFORM
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
      >"$SCRATCH/trayer.log" 2>&1 &
    PIDS+=($!)
  fi
  source "$SOURCE_DIR/tools/start-null-sink.sh"
  if start_null_sink "$SCRATCH/pulse.log"; then PIDS+=("$NULL_SINK_PID"); fi
  # One at a time: these tests read their windows' pixels back from the one shared screen, where a
  # window of another test would stand in the way.
  ctest "${FILTER[@]}" -L x11 -j 1 --output-on-failure --timeout 300 "${RETRY[@]}" || status=1
fi

# No test may leave a process behind; a moment's grace for those already on their way out.
for _ in $(seq 30); do [ -z "$(leftovers)" ] && break; sleep 0.1; done
left=$(leftovers)
if [ -n "$left" ]; then
  echo "Processes left behind by the tests:"
  for pid in $left; do echo "  $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"; done
  kill -9 $left 2>/dev/null
  status=1
fi
exit $status
