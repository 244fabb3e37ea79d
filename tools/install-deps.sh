#!/usr/bin/env bash
# Installs every Debian package the project needs; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6svg6
  libsqlcipher-dev sqlcipher libicu-dev libcurl4-openssl-dev libmpv-dev libasound2-dev libsodium-dev
  zlib1g-dev liblzma-dev libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev openssl
  libxss-dev libx11-dev libxext-dev fonts-dejavu-core
  xvfb xauth x11-utils imagemagick ffmpeg trayer xdotool pulseaudio pulseaudio-utils libasound2-plugins
  python3 xdg-utils
  python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  # The Flash control's player, from the npm registry, kept outside the checkout.
  exec bash "$(dirname "$0")/install-ruffle.sh"
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
exec bash "$(dirname "$0")/install-ruffle.sh"
