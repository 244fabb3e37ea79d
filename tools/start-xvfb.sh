# Sourced by the test and bench scripts: starts a private Xvfb on a display number the server
# itself finds free (-displayfd), so runs beside each other never meet on one display.
# Usage: start_xvfb LOGFILE [WIDTHxHEIGHT]; sets XVFB_PID and XVFB_DISPLAY (":N"), returns 1 when
# none started. The screen is 1280x1024 unless a size is given.
start_xvfb() {
  local log=$1 size=${2:-1280x1024} fifo number=""
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/qv-xvfb.XXXXXX")
  mkfifo -m 600 "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  XVFB_PID=$!
  # The server writes its display number once it listens; give it 10 s.
  read -r -t 10 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    kill "$XVFB_PID" 2>/dev/null
    return 1
  fi
  XVFB_DISPLAY=":$number"
}
