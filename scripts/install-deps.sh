#!/usr/bin/env bash
# Installs the Debian packages that Quorvane builds, runs and tests with (only what is missing).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang
  libsdl2-dev libpulse-dev libx11-dev libimgui-dev libfreetype-dev libgl-dev libstb-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates nlohmann-json3-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev
  xvfb openbox xdotool wmctrl x11-utils imagemagick xauth
  pulseaudio
  python3-fonttools
  fluxbox icewm awesome twm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
