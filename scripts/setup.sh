#!/usr/bin/env bash
# Installs the Debian 12 packages the kit needs, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev mold ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev
  qt6-httpserver-dev qt6-websockets-dev libqt6opengl6-dev libgl-dev
  qcoro-qt6-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libphonenumber-dev
  libtesseract-dev tesseract-ocr-eng libboost-dev libsimdjson-dev libbenchmark-dev xvfb xauth
  # Development: scripts/format.sh formats with it.
  clang-format
  # Run time: Qt's media backend builds its player from the GStreamer base elements.
  gstreamer1.0-plugins-base
  # Run time: the offscreen screens and screenshots draw their text with these fonts.
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
