#!/usr/bin/env bash
# Installs the Debian 12 packages the terminal and its tests need, skipping
# those already present. Run as root (or through sudo).
set -euo pipefail
packages=(cmake ninja-build g++ pkgconf ccache libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-serialport-dev qt6-multimedia-dev dbus-daemon fonts-dejavu-core locales libxkbcommon-dev libxcb1-dev xvfb xauth socat direwolf python3
          util-linux iproute2 procps dpkg-dev)
if [[ "${HARBOR_FUZZ:-0}" == 1 ]]; then packages+=(clang-16 libclang-rt-16-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
