#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the console need.
# Safe to run again: it updates the package lists once and installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  juce-modules-source libcurl4-gnutls-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxtst-dev libpng-dev libjpeg-dev zlib1g-dev libexpat1-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth libxml2-utils lua5.4 socat python3-ezdxf python3-openpyxl nodejs
  openbox  # a window manager for the tests of how dialogs stack over the main window
  clang libclang-rt-14-dev lld
  fonts-liberation fonts-dejavu-core
  fonts-noto-cjk  # the Chinese columns' typefaces (collections, which ui/widgets/KFontCollections reads)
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
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
