#!/usr/bin/env bash
# Does what an installer does: places the bundled channel database in the data root's common
# application data folder when none is there yet, with the local clips its stations play beside
# it (a database placed earlier is pointed at them again, so a moved checkout loses nothing).
set -euo pipefail
BUILD_DIR=${1:-build}
ROOT=${QUOVANTERO_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/quovantero}
# What is placed here is this user's alone: folders 0700, files 0600.
umask 077
mkdir -p "$ROOT/common"
for folder in "$ROOT" "$ROOT/common"; do
  if [ ! -O "$folder" ]; then
    echo "install-data: $folder is not a folder of this user" >&2
    exit 1
  fi
  if [ -n "$(find "$folder" -maxdepth 0 -perm /077)" ]; then
    chmod 700 "$folder"
    echo "install-data: $folder was open to other users; it is now 0700" >&2
  fi
done
if [ -f "$BUILD_DIR/Quovantero.dll" ]; then
  "$BUILD_DIR/qv_build_channel_database" --place "$BUILD_DIR" "$ROOT/common"
fi
