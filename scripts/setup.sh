#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and benchmark
# the project. Only missing packages are installed, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev
  qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic
  xvfb xauth
  clang libclang-rt-14-dev
  time hyperfine
  locales
  file librsvg2-bin lintian desktop-file-utils appstream man-db bash-completion xdotool x11-utils
  g++-mingw-w64-x86-64-posix wine64 python3 x11-apps zip unzip fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The window's tests also run in ja_JP.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
