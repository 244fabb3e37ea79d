# Sourced by the test and bench scripts: starts a private PulseAudio server whose only output is a
# null sink, so the players have a sound output that plays into nothing.
# Usage: start_null_sink LOGFILE [HOME]; sets NULL_SINK_PID, returns 1 without pulseaudio. HOME
# (default: $HOME) is where the server keeps its runtime files.
start_null_sink() {
  local log=$1 home=${2:-$HOME}
  command -v pulseaudio >/dev/null || return 1
  HOME="$home" pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=qv_null" --load="module-native-protocol-unix" >"$log" 2>&1 &
  NULL_SINK_PID=$!
  sleep 0.5
}
