#!/usr/bin/env bash
# Does what an installer does: places the bundled channel database in the data root's common
# application data folder when none is there yet.
set -euo pipefail
BUILD_DIR=${1:-build}
ROOT=${QUOVANTERO_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/quovantero}
mkdir -p "$ROOT/common"
if [ -f "$BUILD_DIR/Quovantero.dll" ] && [ ! -f "$ROOT/common/Quovantero.dll" ]; then
  cp "$BUILD_DIR/Quovantero.dll" "$ROOT/common/Quovantero.dll"
fi
