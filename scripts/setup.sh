#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PKGS=(
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 wine64 xvfb xcompmgr xdotool x11-utils x11-xserver-utils xserver-xephyr x11vnc
  imagemagick sox nsis zip unzip
  fonts-wqy-zenhei fonts-wqy-microhei fonts-liberation locales
  cmake ninja-build g++ googletest libgtest-dev
  clang libclang-rt-14-dev
  python3
)

missing=()
for p in "${PKGS[@]}"; do
  name="${p%%:*}"; arch="${p#*:}"
  if [ "$arch" = "$p" ]; then q="$name"; else q="$name:$arch"; fi
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Chinese locale: Wine then uses code page 936, as a Chinese Windows does.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
echo "setup: ok"
