#!/usr/bin/env bash
# Installs the Flash player the Flash control runs in the web engine: the npm package
# @ruffle-rs/ruffle at a pinned version, checked against its pinned digest, unpacked into a folder
# outside the checkout. Does nothing when that folder is complete. The build copies the files it
# needs from there (cmake/Ruffle.cmake); nothing of the package is kept in git.
set -euo pipefail

VERSION=0.6.0
SHA256=f434cc95704c2cd594c8e0f06ae2dffa808b434da6723632c46b0e6a905c2a40
DEST="${QV_RUFFLE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quovantero/ruffle-$VERSION}"

if [ -f "$DEST/.complete" ]; then exit 0; fi

if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends npm
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "Fetching @ruffle-rs/ruffle@$VERSION"
(cd "$work" && npm pack --silent "@ruffle-rs/ruffle@$VERSION" >/dev/null)
tarball="$work/ruffle-rs-ruffle-$VERSION.tgz"
echo "$SHA256  $tarball" | sha256sum -c --quiet -
mkdir -p "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
for f in ruffle.js LICENSE_MIT LICENSE_APACHE; do
  [ -f "$work/unpacked/package/$f" ] || { echo "install-ruffle: $f missing from the package" >&2; exit 1; }
done
rm -rf "$DEST"
mkdir -p "$(dirname "$DEST")"
mv "$work/unpacked/package" "$DEST"
touch "$DEST/.complete"
echo "Ruffle $VERSION in $DEST"
