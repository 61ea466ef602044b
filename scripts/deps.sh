#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing,
# and those named as arguments (a script's own tools).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  libzip-dev libasound2-dev linux-libc-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-aiosmtpd
  fonts-dejavu-core fonts-sil-padauk
  poppler-utils
  locales
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
