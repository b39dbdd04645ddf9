#!/usr/bin/env bash
# Installs what building and testing Quintrel needs from Debian packages.
# Idempotent: packages already present are left alone.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6svg6
  libgl-dev
  fp-utils libchm-dev
  poppler-utils xvfb xauth openbox
  clang libclang-rt-14-dev
  fonts-dejavu-core
  qt6-translations-l10n
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 googletest
  libcurl4-openssl-dev python3-aiosmtpd
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
