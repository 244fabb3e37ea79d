#!/usr/bin/env bash
# Fails, naming each file and line, where code above the layer includes a header of a library the
# layer is built on, or a header private to the layer. The build already keeps the libraries'
# own include folders off the program's command lines; this covers the headers that sit on the
# compiler's default path (curl/, alsa/, mpv/, unicode/, sodium.h, sqlite3.h, X11/) and the
# layer's headers that expose its libraries.
#
# usage: check-layer-boundary.sh SOURCE_DIR
set -uo pipefail
ROOT=${1:-.}
cd "$ROOT" || exit 2

# Above the layer: the program, the tests of the program (those of the layer may look inside it)
# and the benchmarks.
ABOVE=(foundation skin database shell playback maintenance tests bench)
EXCLUDE='^tests/platform/'
# An anchor that measures a library bare may include it: "file header" pairs.
ALLOWED=("bench/database.cpp sqlite3.h" "bench/update.cpp sqlite3.h"
         "bench/anchors/bare_window.cpp QApplication" "bench/anchors/bare_window.cpp QColor"
         "bench/anchors/bare_window.cpp QPalette" "bench/anchors/bare_window.cpp QWidget")

BACKEND='Q[A-Za-z0-9_]+|Qt[A-Za-z0-9_]*/[^>"]+|curl/[^>"]+|alsa/[^>"]+|asoundlib\.h|mpv/[^>"]+|unicode/[^>"]+|sodium\.h|sodium/[^>"]+|sqlite3\.h|sqlcipher/[^>"]+|X11/[^>"]+'

# The layer's private headers: those that include a library's header themselves, and those that
# say of themselves that they are internal.
private=()
while IFS= read -r h; do
  private+=("${h#platform/}")
done < <(
  { grep -lE "^\s*#\s*include\s*[<\"]($BACKEND)[>\"]" platform/*/*.h
    grep -liE '^// .*(layer-internal|internal to|private to)' platform/*/*.h; } 2>/dev/null | sort -u)

status=0
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]'
# One pass over every include line above the layer: "file:line:text".
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  [[ $file =~ $EXCLUDE ]] && continue
  [[ ${rest#*:} =~ $include_re ]] || continue
  header=${BASH_REMATCH[1]}
  if [[ $header =~ ^($BACKEND)$ ]]; then
    allowed=0
    for a in "${ALLOWED[@]}"; do [[ "$file $header" == "$a" ]] && allowed=1; done
    if [ $allowed -eq 0 ]; then
      echo "$file:$line: includes <$header>, a library of the layer's (reach it through platform/)"
      status=1
    fi
    continue
  fi
  for p in "${private[@]}"; do
    if [[ ${header#platform/} == "$p" ]]; then
      echo "$file:$line: includes \"$header\", private to the layer (tests use platform/testing)"
      status=1
    fi
  done
done < <(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' "$include_re" \
           "${ABOVE[@]}" 2>/dev/null | sort)
exit $status
