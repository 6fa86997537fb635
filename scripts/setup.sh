#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Hush needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format python3
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev
  libbullet-dev librecast-dev
  libopenal-dev libsndfile1-dev libvorbis-dev libogg-dev libtheora-dev
  libfreetype-dev libfribidi-dev fonts-noto-core fonts-dejavu-core
  nlohmann-json3-dev libtinygltf-dev libspdlog-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine libfribidi-bin
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev libgl-dev mesa-utils
  clang libclang-rt-dev
  # the content generators in tools/ (voices, music, sounds)
  espeak-ng sox libsox-fmt-all vorbis-tools
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
