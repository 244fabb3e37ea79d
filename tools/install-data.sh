#!/usr/bin/env bash
# Does what an installer does: places the bundled channel database in the data root's common
# application data folder when none is there yet, with the local clips its stations play beside
# it (a database placed earlier is pointed at them again, so a moved checkout loses nothing).
set -euo pipefail
BUILD_DIR=${1:-build}
ROOT=${QUOVANTERO_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/quovantero}
mkdir -p "$ROOT/common"
if [ -f "$BUILD_DIR/Quovantero.dll" ]; then
  "$BUILD_DIR/qv_build_channel_database" --place "$BUILD_DIR" "$ROOT/common"
fi
