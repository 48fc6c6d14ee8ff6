#!/usr/bin/env bash
# Installs the Debian 12 packages Fragtally needs to build, test and run,
# skipping those already present. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format pkg-config
  qt6-base-dev libgtest-dev libbenchmark-dev nlohmann-json3-dev
  zlib1g-dev
  fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth xdotool imagemagick openbox x11-utils
  desktop-file-utils appstream dpkg-dev file man-db lintian
  tidy chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
